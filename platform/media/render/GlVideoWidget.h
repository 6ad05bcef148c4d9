// The child widget of the OpenGL drawing path.
#pragma once

#include <memory>

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

#include "platform/media/render/SurfaceProxy.h"
#include "platform/media/render/VideoFormat.h"

class GlVideoSurface;

// Uploads each new frame as textures and draws it through the colour-converting shader.
class GlVideoWidget : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    GlVideoWidget(GlVideoSurface* surface, QWidget* parent);
    ~GlVideoWidget() override;

    std::shared_ptr<SurfaceProxy> Proxy() const { return m_proxy; }
    // The whole picture is drawn again for each frame.
    Q_INVOKABLE void OnFrameReady() { update(); }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool BuildProgram(QOpenGLShaderProgram& program, const char* define);
    void Upload(const VideoFormat& format, const BYTE* data);
    void ReleaseTextures();

    GlVideoSurface* m_surface;
    std::shared_ptr<SurfaceProxy> m_proxy;
    QOpenGLShaderProgram m_packed;
    QOpenGLShaderProgram m_planar;
    bool m_ready = false;
    GLuint m_textures[3] = {0, 0, 0};
    VideoFormat m_uploaded;
};
