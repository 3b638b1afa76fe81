/*
 * Sets up the OpenGL state, seeds the stars and draws the frames of the whirl. InitGL loads the
 * texture, fills the star array and compiles the sprite into a display list; DrawGLScene replays
 * that list for each star, then moves the star on for the next frame. The view's context must be
 * current throughout, and DrawGLScene counts on the modelview matrix being selected.
 */
#include "AstrowhirlView.h"

#include <saverkit/Clock.h>
#include <saverkit/OpenGLView.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

using namespace saverkit;

namespace {

// A ratio that is not a positive finite number (a zero height or width) gives a square
// projection, so the matrix stays finite; such a viewport shows nothing anyway.
double projectionAspect(float aspect)
{
    return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0;
}

// Leaves the projection matrix selected, so its callers switch back to GL_MODELVIEW; otherwise
// DrawGLScene's glLoadIdentity would wipe the perspective.
void setPerspective(float aspect)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, projectionAspect(aspect), 0.1, 100.0);
}

std::int32_t randomColourComponent()
{
    return static_cast<std::int32_t>(random() % 256);
}

void newColour(Star& s)
{
    s.r = randomColourComponent();
    s.g = randomColourComponent();
    s.b = randomColourComponent();
}

void setColour(const Star& s, GLubyte alpha)
{
    glColor4ub(static_cast<GLubyte>(s.r), static_cast<GLubyte>(s.g), static_cast<GLubyte>(s.b), alpha);
}

}  // namespace

void AstrowhirlView::InitGL(float aspect)
{
    LoadGLTextures();
    glEnable(GL_TEXTURE_2D);
    // Additive sprites add up in whatever order they are drawn; a depth test could let a near quad
    // hide those behind it.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glShadeModel(GL_SMOOTH);
    setPerspective(aspect);
    glMatrixMode(GL_MODELVIEW);
    // Additive, weighted by the source alpha; the default texture environment (modulate) makes
    // a sprite its colour times the texture's luminance.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);

    srandom(static_cast<unsigned>(Clock::now()));
    float a = static_cast<float>(random());
    float b = static_cast<float>(random());
    for (int i = 0; i < starCount; ++i) {
        Star& s = star[i];
        // Unless startMode is 0, neighbouring stars start b / 50 degrees apart, modulo 360.
        float sum = a + (b * static_cast<float>(i)) / 50.0f;
        s.angle = startMode == 0 ? 0.0f : static_cast<float>(std::fmod(static_cast<double>(sum), 360.0));
        // Outer stars turn faster: star 10 gets speed 0.2 and distance 1, star 49 gets 0.98 and
        // 4.9.
        s.speed = static_cast<float>(i) / 50.0f;
        s.dist = s.speed * 5.0f;
        newColour(s);
    }
    BuildList();
}

void AstrowhirlView::ReSizeGLScene(int width, int height)
{
    glViewport(0, 0, width, height);
    // Dividing as floats turns a zero height into infinity or NaN, which projectionAspect replaces
    // with 1.
    setPerspective(static_cast<float>(width) / static_cast<float>(height));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void AstrowhirlView::DrawGLScene()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLubyte spriteAlpha = 255;
    glBindTexture(GL_TEXTURE_2D, texture[0].texID);
    // The counter passes 10 on every eleventh frame, and each twin then borrows its colour from
    // the next star along.
    if (colorMode == 2 && ++blinkCounter > 10) {
        blinkCounter = 0;
        blinkIndex = (blinkIndex + 1) % starCount;
    }

    for (int i = 0; i < starCount; ++i) {
        Star& s = star[i];
        glLoadIdentity();
        glTranslatef(0, 0, zoom);
        glRotatef(tilt, 1, 0, 0);
        glRotatef(s.angle, 0, 1, 0);
        glTranslatef(s.dist, 0, 0);
        // Undoing the orbit angle and the tilt, in reverse order, keeps the star's position but
        // turns its quad to face the viewer.
        glRotatef(-s.angle, 0, 1, 0);
        glRotatef(-tilt, 1, 0, 0);

        // The twin is unspun and shows another star's colour as it is at this moment.
        if (colorMode == 2) {
            spriteAlpha = 127;
            setColour(star[(i + blinkIndex) % starCount], 127);
            glCallList(starList);
        } else if (colorMode == 1) {
            setColour(star[starCount - 1 - i], 255);
            glCallList(starList);
        }

        glRotatef(gSpin, 0, 0, 1);
        setColour(s, spriteAlpha);
        glCallList(starList);

        s.angle = static_cast<float>(std::fmod(static_cast<double>(s.angle + s.speed), 360.0));
        s.dist -= 0.01f;
        // Star 0 starts at distance 0, so its first frame takes it to -0.01 and then out to 4.99
        // in a new colour.
        if (s.dist < 0) {
            s.dist += 5.0f;
            newColour(s);
        }
    }
    _view->openGLContext()->flushBuffer();
}

void AstrowhirlView::BuildList()
{
    if (listFlag)
        glDeleteLists(starList, 1);
    starList = glGenLists(1);
    glNewList(starList, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 0);
    glEnd();
    glEndList();
    listFlag = true;
}
