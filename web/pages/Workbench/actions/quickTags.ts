/** The tags the 打标签 dialog offers before the agent types one. */
export const DefaultQuickTags = ['企业版', '高意向', '待跟进', '售后', '订单', '技术', '发票'] as const;
