/**
 * A bounded store of answers by their exact key: an answer is computed once while it stays among
 * the `limit` most recently used, and the least recently used goes first.
 */
export function recentResults<Value>(limit: number): (key: string, compute: () => Value) => Value {
  const answers = new Map<string, Value>();
  return (key, compute) => {
    if (answers.has(key)) {
      const known = answers.get(key) as Value;
      answers.delete(key);
      answers.set(key, known);
      return known;
    }
    const answer = compute();
    answers.set(key, answer);
    if (answers.size > limit) answers.delete(answers.keys().next().value as string);
    return answer;
  };
}
