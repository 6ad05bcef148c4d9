// The GLSL of the OpenGL drawing path, its variants chosen by a define put before it.
#pragma once

// The fragment shader needs PACKED_YUY2 or PLANAR_420 defined before it.
namespace video_shaders {
inline constexpr const char* kVertex = R"glsl(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)glsl";

inline constexpr const char* kFragment = R"glsl(
#ifdef GL_ES
precision highp float;
#endif
varying vec2 v_texCoord;
// Planar: the three planes, one byte a texel. Packed: the YUYV bytes as one RGBA texture of
// half the frame's width, so one texel holds Y0 U Y1 V.
uniform sampler2D u_plane0;
uniform sampler2D u_plane1;
uniform sampler2D u_plane2;
uniform mat3 u_yuvToRgb;
uniform vec3 u_offset;
uniform float u_frameWidth;
void main()
{
#if defined(PACKED_YUY2)
    vec4 texel = texture2D(u_plane0, v_texCoord);
    // Even pixels take the first luma of the pair, odd ones the second.
    float x = floor(v_texCoord.x * u_frameWidth);
    float luma = mod(x, 2.0) < 0.5 ? texel.r : texel.b;
    vec3 yuv = vec3(luma, texel.g, texel.a);
#elif defined(PLANAR_420)
    vec3 yuv = vec3(texture2D(u_plane0, v_texCoord).r, texture2D(u_plane1, v_texCoord).r,
                    texture2D(u_plane2, v_texCoord).r);
#else
#error "a layout define must come first"
#endif
    gl_FragColor = vec4(clamp(u_yuvToRgb * (yuv - u_offset), 0.0, 1.0), 1.0);
}
)glsl";
} // namespace video_shaders
