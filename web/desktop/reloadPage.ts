/** Reloads the page; kept apart so the error panel's actions can be tested without a navigation. */
export function reloadPage(): void {
  window.location.reload();
}
