import {
  BarChartOutlined,
  EyeOutlined,
  FileTextOutlined,
  FormOutlined,
  IdcardOutlined,
  MessageOutlined,
  RobotOutlined,
  TeamOutlined,
  UserOutlined,
} from '@ant-design/icons';

/**
 * The glyphs of the rail's items by name: the page table names them, the rail draws them, so the
 * table (read by the routes at start) carries no icon code.
 */
export const RAIL_ICONS = {
  barChart: <BarChartOutlined />,
  eye: <EyeOutlined />,
  fileText: <FileTextOutlined />,
  form: <FormOutlined />,
  idcard: <IdcardOutlined />,
  message: <MessageOutlined />,
  robot: <RobotOutlined />,
  team: <TeamOutlined />,
  user: <UserOutlined />,
};

export type RailIconName = keyof typeof RAIL_ICONS;
