import { DatePicker, Segmented } from 'antd';
import { customRangeOf, PRESET_OPTIONS, type CustomRange, type ReportPreset } from '../model/reportRange';
import styles from './RangeControls.module.css';

export interface RangeControlsProps {
  preset: ReportPreset;
  onPreset(preset: ReportPreset): void;
  onCustom(custom: CustomRange | undefined): void;
}

/** The presets and a free date span; the picker keeps its own dates, the page only hears of them. */
export function RangeControls({ preset, onPreset, onCustom }: RangeControlsProps) {
  return (
    <div className={styles.rangeControls}>
      <Segmented<ReportPreset>
        className="agent-filter-segmented"
        options={[...PRESET_OPTIONS]}
        value={preset}
        onChange={onPreset}
      />
      <DatePicker.RangePicker
        className={styles.rangePicker}
        format="YYYY-MM-DD"
        allowEmpty={[true, true]}
        onChange={(_dates, texts) => onCustom(customRangeOf(texts))}
      />
    </div>
  );
}
