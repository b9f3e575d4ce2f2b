export {
  clearRememberedSignIn,
  createRememberedSignInStore,
  readRememberedSignIn,
  saveRememberedSignIn,
} from './rememberedSignIn';
export type { RememberedSignIn, RememberedSignInStore, SecureStorageEnvironment } from './rememberedSignIn';
