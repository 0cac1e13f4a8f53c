// Reading back what a composer drew: the pictures of spines and covers are drawn into the
// offscreen windows' back buffers and copied from there into the case's textures.
#pragma once

// Makes the buffer the current context draws into the one glReadPixels reads: the back buffer
// of a window drawable, or the colour attachment when the context draws into a framebuffer
// object (as the toolbox's contexts do).
void ReadBackBuffer();
