#pragma once

// What the web engine needs settled before the application object exists. Called once at the
// start of main (and of anything else that builds the program's windows).
void PrepareWebEngine();

// Whether page views draw through OpenGL (false after PrepareWebEngine unless the user turned
// OpenGL back on).
bool PageViewsUseOpenGL();
