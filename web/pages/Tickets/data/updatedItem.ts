import { pickTicketRecord, toTicketItem, type TicketItem } from '../../../core/records/ticketRecords';

/** The updated ticket of an answer, else the listed one unchanged. */
export const updatedItem = (data: unknown, listed: TicketItem) => {
  const record = pickTicketRecord(data);
  return record ? toTicketItem(record) : listed;
};
