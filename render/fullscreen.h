// The only draw call of the show: one triangle that covers the viewport,
// made by the fullscreen vertex stage from the vertex index alone (no vertex
// buffers, no attributes). A core-profile context needs some vertex array
// object bound for that; one empty VAO is made and bound the first time.
#pragma once

void drawFullscreenTriangle();

// Forgets (and deletes) the empty VAO, for when the context goes away.
void releaseFullscreenState();
