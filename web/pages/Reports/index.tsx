import { Card, Empty } from 'antd';
import { PageBody, PageFrame, PageHeader } from '../../core/widgets';
import { SummaryStrip } from '../../core/widgets/SummaryStrip';
import { MiniBarChart } from './components/MiniBarChart';
import { RangeControls } from './components/RangeControls';
import { RatingDistribution } from './components/RatingDistribution';
import { ReportMetrics } from './components/ReportMetrics';
import { ServiceDetails } from './components/ServiceDetails';
import { trendLabels } from './model/barChart';
import { reportFigures } from './model/reportFigures';
import { rangeLabel } from './model/reportRange';
import { useReportsData } from './useReportsData';
import styles from './Reports.module.css';

/** "/reports": the signed-in agent's own figures for a chosen range. */
export default function Reports() {
  const { preset, custom, overview, loading, choosePreset, setCustom } = useReportsData();
  const figures = reportFigures(overview);
  const trend = Array.isArray(overview.trend) ? (overview.trend as unknown[]) : [];
  return (
    <div className={styles.reportsPage}>
      <PageFrame>
        <PageHeader
          stacksWhenNarrow
          title="个人报表"
          subtitle="按当前筛选范围统计您的接待表现"
          extra={<RangeControls preset={preset} onPreset={choosePreset} onCustom={setCustom} />}
        />
        <PageBody className={styles.reportsBody}>
          <SummaryStrip
            title="服务表现概览"
            description={
              <>
                当前统计范围：<span className="copyableText">{rangeLabel(preset, custom)}</span>
              </>
            }
            pill={`消息 ${figures.messages} · 工单 ${figures.ticketsOpen} · 留言 ${figures.offlineNew}`}
          />
          <ReportMetrics figures={figures} loading={loading} />
          <div className={styles.reportsSplit}>
            <Card title="接待趋势" extra="按小时" className={styles.reportsTrend}>
              {trend.length ? (
                <MiniBarChart values={trend} labels={trendLabels(trend)} />
              ) : (
                <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无趋势数据" />
              )}
            </Card>
            <Card title="评价分布" extra={`${figures.ratingSample} 条`} className={styles.reportsRatings}>
              <RatingDistribution ratings={figures.ratings} bars={figures.ratingBars} />
            </Card>
          </div>
          <ServiceDetails figures={figures} />
        </PageBody>
      </PageFrame>
    </div>
  );
}
