// The native OpenGL window of the OpenGL drawing path, embedded in its widget.
#pragma once

#include <memory>

#include <QOpenGLFunctions>

#include "platform/media/render/EmbeddedVideoWindow.h"
#include "platform/media/render/VideoFormat.h"

class GlVideoSurface;
class QOpenGLContext;
class QOpenGLShaderProgram;

// A window of its own with an OpenGL surface, so that only the picture's window is drawn
// through OpenGL: the rest of the top-level window stays on the raster backing store and is
// not composed again for every frame. Textures live as long as the window; each frame is a
// sub-image upload into them, a shader pass over the picture's rectangle and one swap.
// UI thread only.
class GlVideoWindow : public EmbeddedVideoWindow, protected QOpenGLFunctions {
public:
    explicit GlVideoWindow(GlVideoSurface* surface);
    ~GlVideoWindow() override;

    void Render() override;
    // Where the window's top-left corner sits in the widget whose layout the surface keeps.
    void SetOrigin(QPoint origin) { m_origin = origin; }

private:
    // A colour-converting program and the places of the uniforms set for each frame.
    struct Program {
        std::unique_ptr<QOpenGLShaderProgram> program;
        int frameWidth = -1;
    };

    bool Prepare();
    bool Build(Program& built, const char* define);
    void Upload(const VideoFormat& format, const BYTE* data);
    // Blends the surface's statistics band over the top left of the picture just drawn.
    void DrawOverlay(const RECT& devicePicture, qreal ratio);
    // Draws the whole window's strip with the bound program, its texture corners as given
    // (four pairs), and releases the program.
    void DrawStrip(QOpenGLShaderProgram& program, const GLfloat* texCoords);
    void Release();

    GlVideoSurface* m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    Program m_packed;
    Program m_planar;
    bool m_ready = false;
    bool m_failed = false;
    GLuint m_textures[3] = {0, 0, 0};
    std::unique_ptr<QOpenGLShaderProgram> m_overlayProgram;
    GLuint m_overlayTexture = 0;
    unsigned m_overlayGeneration = 0; // that of the band in m_overlayTexture
    VideoFormat m_uploaded;
    QPoint m_origin;
};
