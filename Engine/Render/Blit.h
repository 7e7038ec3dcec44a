#pragma once
// Blit passes: a material's shader applied to every pixel of a destination, reading a
// source, all on the CPU so that tests and screenshots see real pixels.
//
// A shader name picks the pass code (RegisterBlitShader); a blit with no material or with
// a shader that has no pass code copies the source, resampled to the destination's size.
// The passes built in:
//  - "Hidden/Blur": pass 1 blurs along x, pass 2 along y, with a box of half-width
//    BlurHalfWidth("_Size") texels; the iterated pair is the backdrop blur.
//  - "Hidden/DualBoxBlur": pass 0 resamples with five taps, the centre and the four
//    diagonal neighbours "_BlurOffset" (xy, in source uv) away, weighted 4:1:1:1:1.
//  - "Hidden/MotionBlur": pass 0 blends the source over the destination with weight
//    "_BlurAmount" (1 keeps only the source).
#include <functional>
#include <string>

#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"

namespace Engine {

using BlitPass = std::function<void(const RenderTexture& src, RenderTexture& dst, const Material& mat, int pass)>;

void RegisterBlitShader(const std::string& shaderName, BlitPass pass);
// pass -1 means every pass in turn where the shader has several; the built-in shaders treat
// it as their first.
void Blit(const RenderTexture& src, RenderTexture& dst, const Material* mat = nullptr, int pass = -1);
void Blit(const Texture2D& src, RenderTexture& dst);

// How the blur's "_Size" maps to texels: at least 1, about four texels per unit.
int BlurHalfWidth(float size);

// The building blocks, for the passes and for benchmarks.
void Resample(const RenderTexture& src, RenderTexture& dst);
// A box of 2 * halfWidth + 1 texels along one axis, edges clamped.
void BoxBlurAxis(const RenderTexture& src, RenderTexture& dst, int halfWidth, bool alongX);

}  // namespace Engine
