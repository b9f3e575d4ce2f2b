/** Every count of the list: "99+" above 99, nothing for 0. */
export const badgeText = (count: number) => (count > 99 ? '99+' : count > 0 ? String(count) : '');
