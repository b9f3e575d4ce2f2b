// The start-up benchmark's floor: React and the hash router, as the web client starts them, on a
// page that shows one line. What the client's first load costs over this page is its own.
import { createRoot } from 'react-dom/client';
import { createHashRouter, RouterProvider } from 'react-router-dom';

const router = createHashRouter([{ path: '*', element: <p>Velmora</p> }]);
createRoot(document.getElementById('root')).render(<RouterProvider router={router} />);
