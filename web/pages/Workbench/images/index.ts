export { copyChatImage, saveChatImage } from './chatImageActions';
export { checkChatImageUrl, fetchChatImage } from './chatImageFetch';
export { chatImageExtensions, chatImageFileName, imageFileExtension } from './chatImageNames';
export { convertImageToPng } from './convertImageToPng';
export { ImageBubble } from './ImageBubble';
export type { ImageBubbleProps } from './ImageBubble';
