import { RobotOutlined } from '@ant-design/icons';
import { Card, Empty, Tag } from 'antd';
import { PageBody, PageFrame, PageHeader } from '../../core/widgets';
import styles from './Robot.module.css';

/** "/robot": the AI assistant is not connected yet; the page only says so. */
export default function Robot() {
  return (
    <PageFrame>
      <PageHeader
        title={
          <span className={styles.robotTitle}>
            <RobotOutlined className={styles.robotIcon} />
            AI 机器人助理
          </span>
        }
        subtitle="机器人接口当前未接入实际业务，暂不提供操作入口"
      />
      <PageBody>
        <Card
          title={
            <span className={styles.robotTitle}>
              当前状态
              <Tag bordered={false}>未接入</Tag>
            </span>
          }
        >
          <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="机器人启停、沙箱测试、知识同步和发布配置暂未开放" />
        </Card>
      </PageBody>
    </PageFrame>
  );
}
