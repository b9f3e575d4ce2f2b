// Loaded only through loadAntdStatics (./index.ts), so that the entry carries no antd.
export { message, Modal, notification } from 'antd';
