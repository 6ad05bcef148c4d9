// The OpenGL path's own window: texture upload, colour conversion in the shader, GPU scaling.
#include "platform/media/render/GlVideoWindow.h"

#include <QGenericMatrix>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QSurfaceFormat>

#include "platform/media/render/ColorMatrix.h"
#include "platform/media/render/GlVideoSurface.h"
#include "platform/media/render/VideoShaders.h"

namespace {
// Opaque colour only: no alpha (the window's visual then matches the parent's depth, so the
// screen reads back the same way as any other window), no depth or stencil buffers to clear,
// and one swap per vertical blank where the display has one.
QSurfaceFormat VideoWindowFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::DefaultRenderableType);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(1);
    return format;
}

// The whole frame as a strip of two triangles.
constexpr GLfloat kPositions[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

GlVideoWindow::GlVideoWindow(GlVideoSurface* surface) : EmbeddedVideoWindow(QSurface::OpenGLSurface), m_surface(surface)
{
    setFormat(VideoWindowFormat());
}

GlVideoWindow::~GlVideoWindow()
{
    if (m_context && m_context->makeCurrent(this)) {
        Release();
        m_context->doneCurrent();
    }
}

void GlVideoWindow::Release()
{
    if (m_ready) {
        glDeleteTextures(3, m_textures);
        glDeleteTextures(1, &m_overlayTexture);
    }
    m_overlayProgram.reset();
    m_packed.program.reset();
    m_planar.program.reset();
    m_ready = false;
}

bool GlVideoWindow::Build(Program& built, const char* define)
{
    built.program = std::make_unique<QOpenGLShaderProgram>();
    QOpenGLShaderProgram& program = *built.program;
    const QByteArray prefix = QByteArray("#define ") + define + "\n";
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, video_shaders::kVertex) ||
        !program.addShaderFromSourceCode(QOpenGLShader::Fragment, prefix + video_shaders::kFragment))
        return false;
    program.bindAttributeLocation("a_position", 0);
    program.bindAttributeLocation("a_texCoord", 1);
    if (!program.link())
        return false;
    const ColorMatrix colour = ColorMatrix::Bt601Limited();
    program.bind();
    program.setUniformValue("u_plane0", 0);
    program.setUniformValue("u_plane1", 1);
    program.setUniformValue("u_plane2", 2);
    program.setUniformValue("u_yuvToRgb", QMatrix3x3(colour.matrix.data()));
    float bias[3];
    for (int row = 0; row < 3; ++row) {
        bias[row] = 0.0f;
        for (int column = 0; column < 3; ++column)
            bias[row] -= colour.matrix[static_cast<std::size_t>(row) * 3 + static_cast<std::size_t>(column)] *
                         colour.offset[static_cast<std::size_t>(column)];
    }
    program.setUniformValue("u_bias", bias[0], bias[1], bias[2]);
    built.frameWidth = program.uniformLocation("u_frameWidth");
    program.release();
    return true;
}

// Makes the context current, creating it and the GL objects the first time; false when this
// display cannot draw (the failure is not retried for every frame).
bool GlVideoWindow::Prepare()
{
    if (m_failed)
        return false;
    if (!m_context) {
        m_context = std::make_unique<QOpenGLContext>();
        m_context->setFormat(requestedFormat());
        if (!m_context->create()) {
            m_failed = true;
            return false;
        }
    }
    if (!m_context->makeCurrent(this))
        return false;
    if (m_ready)
        return true;
    initializeOpenGLFunctions();
    if (!Build(m_packed, "PACKED_YUY2") || !Build(m_planar, "PLANAR_420")) {
        m_failed = true;
        return false;
    }
    m_overlayProgram = std::make_unique<QOpenGLShaderProgram>();
    m_overlayProgram->bindAttributeLocation("a_position", 0);
    m_overlayProgram->bindAttributeLocation("a_texCoord", 1);
    if (!m_overlayProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, video_shaders::kOverlayVertex) ||
        !m_overlayProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, video_shaders::kOverlayFragment) ||
        !m_overlayProgram->link()) {
        m_failed = true;
        return false;
    }
    glGenTextures(1, &m_overlayTexture);
    glBindTexture(GL_TEXTURE_2D, m_overlayTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_overlayGeneration = 0;
    glGenTextures(3, m_textures);
    for (GLuint texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_uploaded = VideoFormat{};
    m_ready = true;
    return true;
}

void GlVideoWindow::Upload(const VideoFormat& format, const BYTE* data)
{
    FramePlanes planes;
    if (!FramePlanes::Locate(format, data, format.FrameBytes(), &planes))
        return;
    // The textures are sized once per format; every later frame only replaces their texels.
    const bool resized = !(format == m_uploaded);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    auto plane = [&](int index, GLenum layout, int width, int height, const BYTE* pixels, GLint filter) {
        glActiveTexture(GL_TEXTURE0 + index);
        glBindTexture(GL_TEXTURE_2D, m_textures[index]);
        if (resized) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), width, height, 0, layout, GL_UNSIGNED_BYTE,
                         pixels);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, layout, GL_UNSIGNED_BYTE, pixels);
        }
    };
    const PixelFormatInfo& layout = format.Layout();
    const auto chromaRows = static_cast<int>(layout.Rows(static_cast<std::size_t>(format.height), layout.cbPlane));
    if (format.fourcc == FOURCC_YUY2) {
        // One texel per pixel pair. Neighbouring texels hold different pixels' luma: sample them unblended.
        plane(0, GL_RGBA, planes.yStride / 4, format.height, planes.y, GL_NEAREST);
    } else {
        // A byte a texel: the chroma textures are as wide as their rows.
        plane(0, GL_LUMINANCE, format.width, format.height, planes.y, GL_LINEAR);
        plane(1, GL_LUMINANCE, planes.uvStride, chromaRows, planes.u, GL_LINEAR);
        plane(2, GL_LUMINANCE, planes.uvStride, chromaRows, planes.v, GL_LINEAR);
    }
    glActiveTexture(GL_TEXTURE0);
    m_uploaded = format;
}

void GlVideoWindow::Render()
{
    if (!isExposed() || !Prepare())
        return;
    const bool fresh = m_surface->TakeFrame();
    const VideoSurface::Layout layout = m_surface->CurrentLayout();
    const GlVideoSurface::Slot* slot = m_surface->ShownSlot();
    const qreal ratio = devicePixelRatio();
    const int windowH = height();
    glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(windowH * ratio));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const RECT& placed = layout.devicePicture;
    const int pictureW = placed.right - placed.left;
    const int pictureH = placed.bottom - placed.top;
    const bool drawable = slot && slot->format.IsValid() && pictureW > 0 && pictureH > 0;
    if (drawable) {
        if (fresh || !(slot->format == m_uploaded))
            Upload(slot->format, slot->bytes.data());

        // The picture's rectangle in device pixels, in GL's bottom-up window coordinates.
        const int originX = qRound(m_origin.x() * ratio);
        const int originY = qRound(m_origin.y() * ratio);
        glViewport(static_cast<GLint>(placed.left - originX),
                   static_cast<GLint>(qRound(windowH * ratio) - (placed.bottom - originY)),
                   static_cast<GLsizei>(pictureW), static_cast<GLsizei>(pictureH));
        const bool packed = slot->format.fourcc == FOURCC_YUY2;
        // A packed texture holds whole pixel pairs: at an odd width its last texel carries a
        // padding pixel, so its coordinates run over the padded width (a row's bytes, 2 per pixel).
        const std::size_t rowBytes = slot->format.Layout().Stride(static_cast<std::size_t>(slot->format.width), 0);
        const float fw = static_cast<float>(packed ? rowBytes / 2 : static_cast<std::size_t>(slot->format.width));
        const float fh = static_cast<float>(slot->format.height);
        const RECT& s = layout.source;
        const float u0 = static_cast<float>(s.left) / fw;
        const float u1 = static_cast<float>(s.right) / fw;
        const float v0 = static_cast<float>(s.top) / fh;
        const float v1 = static_cast<float>(s.bottom) / fh;
        // Frame rows run top-down, so the top of the picture takes texture row 0.
        const GLfloat texCoords[] = {u0, v1, u1, v1, u0, v0, u1, v0};

        Program& chosen = packed ? m_packed : m_planar;
        QOpenGLShaderProgram& program = *chosen.program;
        program.bind();
        program.setUniformValue(chosen.frameWidth, fw);
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        }
        glActiveTexture(GL_TEXTURE0);
        DrawStrip(program, texCoords);
        DrawOverlay(placed, ratio);
    }
    m_context->swapBuffers(this);
    if (fresh && drawable)
        m_surface->CountShownFrame();
}

void GlVideoWindow::DrawOverlay(const RECT& devicePicture, qreal ratio)
{
    const OverlayBand& overlay = m_surface->Overlay();
    // In device pixels, one texel to a pixel, as the picture is placed.
    const QRect band = overlay.PlaceIn(ToQRect(devicePicture));
    if (band.isEmpty())
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_overlayTexture);
    // The band changes about once a second: it is uploaded then, not for every frame.
    if (overlay.Generation() != m_overlayGeneration) {
        const QImage rgba = overlay.Image().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.constBits());
        m_overlayGeneration = overlay.Generation();
    }
    const QSize full = overlay.Image().size();
    glViewport(
        static_cast<GLint>(band.left() - qRound(m_origin.x() * ratio)),
        static_cast<GLint>(qRound(height() * ratio) - (band.top() + band.height() - qRound(m_origin.y() * ratio))),
        static_cast<GLsizei>(band.width()), static_cast<GLsizei>(band.height()));
    // The part of the band that fits; image row 0 is its top.
    const GLfloat u1 = static_cast<GLfloat>(band.width()) / static_cast<GLfloat>(full.width());
    const GLfloat v1 = static_cast<GLfloat>(band.height()) / static_cast<GLfloat>(full.height());
    const GLfloat texCoords[] = {0.0f, v1, u1, v1, 0.0f, 0.0f, u1, 0.0f};
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    QOpenGLShaderProgram& program = *m_overlayProgram;
    program.bind();
    program.setUniformValue("u_band", 0);
    DrawStrip(program, texCoords);
    glDisable(GL_BLEND);
}

void GlVideoWindow::DrawStrip(QOpenGLShaderProgram& program, const GLfloat* texCoords)
{
    program.enableAttributeArray(0);
    program.enableAttributeArray(1);
    program.setAttributeArray(0, GL_FLOAT, kPositions, 2);
    program.setAttributeArray(1, GL_FLOAT, texCoords, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program.disableAttributeArray(0);
    program.disableAttributeArray(1);
    program.release();
}
