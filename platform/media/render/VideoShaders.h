// The GLSL of the OpenGL drawing path, its variants chosen by a define put before it.
#pragma once

// The fragment shader needs PACKED_YUY2 or PLANAR_420 defined before it.
namespace video_shaders {
// Draws a YUV frame as a textured shape in two stages. The vertex shader hands on the texture
// coordinate and a phase that counts pixel pairs across the frame. The fragment shader gathers one
// YUV triple from a packed texture or from three planes, then turns it into RGB with one matrix
// and bias for both layouts.
inline constexpr const char* kVertex = R"glsl(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform float u_frameWidth;
varying vec2 v_texCoord;
// Half the frame's pixel column: its fraction tells the even pixel of a pair from the odd one.
varying float v_pairPhase;
void main()
{
    v_texCoord = a_texCoord;
    v_pairPhase = a_texCoord.x * u_frameWidth * 0.5;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)glsl";

inline constexpr const char* kFragment = R"glsl(
#ifdef GL_ES
precision highp float;
#endif
varying vec2 v_texCoord;
varying float v_pairPhase;
// Planar: the three planes, one byte a texel. Packed: the YUYV bytes as one RGBA texture of
// half the frame's width, so one texel holds Y0 U Y1 V.
uniform sampler2D u_plane0;
uniform sampler2D u_plane1;
uniform sampler2D u_plane2;
// rgb = u_yuvToRgb * yuv + u_bias: the offsets of the YUV ranges are folded into the bias.
uniform mat3 u_yuvToRgb;
uniform vec3 u_bias;
void main()
{
#if defined(PACKED_YUY2)
    vec4 texel = texture2D(u_plane0, v_texCoord);
    // Even pixels take the first luma of the pair, odd ones the second.
    vec3 yuv = vec3(mix(texel.r, texel.b, step(0.5, fract(v_pairPhase))), texel.g, texel.a);
#elif defined(PLANAR_420)
    vec3 yuv = vec3(texture2D(u_plane0, v_texCoord).r, texture2D(u_plane1, v_texCoord).r,
                    texture2D(u_plane2, v_texCoord).r);
#else
#error "a layout define must come first"
#endif
    // The window's fixed-point colour buffer clamps the result to 0..1 as it is written.
    gl_FragColor = vec4(u_yuvToRgb * yuv + u_bias, 1.0);
}
)glsl";

// The statistics band: a premultiplied RGBA texture blended over the picture as it stands.
inline constexpr const char* kOverlayVertex = R"glsl(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)glsl";

inline constexpr const char* kOverlayFragment = R"glsl(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_band;
void main()
{
    gl_FragColor = texture2D(u_band, v_texCoord);
}
)glsl";
} // namespace video_shaders
