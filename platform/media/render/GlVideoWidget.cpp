// The OpenGL path's widget: texture upload, colour conversion in the shader, GPU scaling.
#include "platform/media/render/GlVideoWidget.h"

#include <QGenericMatrix>
#include <QResizeEvent>

#include "platform/media/render/ColorMatrix.h"
#include "platform/media/render/GlVideoSurface.h"
#include "platform/media/render/VideoShaders.h"

GlVideoWidget::GlVideoWidget(GlVideoSurface* surface, QWidget* parent)
    : QOpenGLWidget(parent), m_surface(surface), m_proxy(std::make_shared<SurfaceProxy>(this))
{
}

GlVideoWidget::~GlVideoWidget()
{
    m_proxy->Invalidate();
    if (m_ready) {
        makeCurrent();
        ReleaseTextures();
        m_packed.removeAllShaders();
        m_planar.removeAllShaders();
        doneCurrent();
    }
}

bool GlVideoWidget::BuildProgram(QOpenGLShaderProgram& program, const char* define)
{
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
    program.setUniformValue("u_offset", colour.offset[0], colour.offset[1], colour.offset[2]);
    program.release();
    return true;
}

void GlVideoWidget::initializeGL()
{
    initializeOpenGLFunctions();
    m_ready = BuildProgram(m_packed, "PACKED_YUY2") && BuildProgram(m_planar, "PLANAR_420");
    glGenTextures(3, m_textures);
    for (GLuint texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_uploaded = VideoFormat{};
}

void GlVideoWidget::ReleaseTextures()
{
    glDeleteTextures(3, m_textures);
    for (GLuint& texture : m_textures)
        texture = 0;
}

void GlVideoWidget::Upload(const VideoFormat& format, const BYTE* data)
{
    FramePlanes planes;
    if (!FramePlanes::Locate(format, data, format.FrameBytes(), &planes))
        return;
    const bool resized = !(format == m_uploaded);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    auto plane = [&](int index, GLenum layout, int width, int height, const BYTE* pixels, GLint filter) {
        glActiveTexture(GL_TEXTURE0 + index);
        glBindTexture(GL_TEXTURE_2D, m_textures[index]);
        if (resized) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexImage2D(GL_TEXTURE_2D, 0, layout, width, height, 0, layout, GL_UNSIGNED_BYTE, pixels);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, layout, GL_UNSIGNED_BYTE, pixels);
        }
    };
    const int chromaW = (format.width + 1) / 2;
    const int chromaH = (format.height + 1) / 2;
    if (format.fourcc == FOURCC_YUY2) {
        // Neighbouring texels hold different pixels' luma: sample them unblended.
        plane(0, GL_RGBA, chromaW, format.height, planes.y, GL_NEAREST);
    } else {
        plane(0, GL_LUMINANCE, format.width, format.height, planes.y, GL_LINEAR);
        plane(1, GL_LUMINANCE, chromaW, chromaH, planes.u, GL_LINEAR);
        plane(2, GL_LUMINANCE, chromaW, chromaH, planes.v, GL_LINEAR);
    }
    glActiveTexture(GL_TEXTURE0);
    m_uploaded = format;
}

void GlVideoWidget::paintGL()
{
    const bool fresh = m_surface->TakeFrame();
    const VideoSurface::Layout layout = m_surface->CurrentLayout();
    const GlVideoSurface::Slot* slot = m_surface->ShownSlot();
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int pictureW = layout.picture.right - layout.picture.left;
    const int pictureH = layout.picture.bottom - layout.picture.top;
    if (!m_ready || !slot || !slot->format.IsValid() || pictureW <= 0 || pictureH <= 0)
        return;
    if (fresh || !(slot->format == m_uploaded))
        Upload(slot->format, slot->bytes.data());

    // The picture's rectangle in GL's bottom-up window coordinates.
    glViewport(static_cast<GLint>(layout.picture.left * ratio),
               static_cast<GLint>((height() - layout.picture.bottom) * ratio), static_cast<GLsizei>(pictureW * ratio),
               static_cast<GLsizei>(pictureH * ratio));
    const float fw = static_cast<float>(slot->format.width);
    const float fh = static_cast<float>(slot->format.height);
    const RECT& s = layout.source;
    const float u0 = static_cast<float>(s.left) / fw;
    const float u1 = static_cast<float>(s.right) / fw;
    const float v0 = static_cast<float>(s.top) / fh;
    const float v1 = static_cast<float>(s.bottom) / fh;
    // Frame rows run top-down, so the top of the picture takes texture row 0.
    const GLfloat positions[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat texCoords[] = {u0, v1, u1, v1, u0, v0, u1, v0};

    QOpenGLShaderProgram& program = slot->format.fourcc == FOURCC_YUY2 ? m_packed : m_planar;
    program.bind();
    program.setUniformValue("u_frameWidth", fw);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    program.enableAttributeArray(0);
    program.enableAttributeArray(1);
    program.setAttributeArray(0, GL_FLOAT, positions, 2);
    program.setAttributeArray(1, GL_FLOAT, texCoords, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program.disableAttributeArray(0);
    program.disableAttributeArray(1);
    program.release();
    if (fresh)
        m_surface->CountShownFrame();
}

void GlVideoWidget::resizeEvent(QResizeEvent* event)
{
    m_surface->OnWidgetResized(event->size().width(), event->size().height());
    QOpenGLWidget::resizeEvent(event);
}
