/*
 * Reads a picture's file or files through the owner, decodes them by format and keeps the surface
 * until UnloadData. LoadData guards the work and calls LoadPicture, which gets bytes from ReadFile
 * and passes them to a decoder. Failures to open, read or decode are logged through Report and
 * leave no surface. The size and surface getters call LoadData first when the resource is marked
 * on demand, so the first one asked may do the whole load.
 */
#include "engine/core/resources/image_resource.h"

#include <memory>
#include <span>

#include "engine/core/resources/image_decode.h"
#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/services/attributes.h"
#include "engine/storage/stream.h"
#include "engine/surface/surface.h"

namespace glint {
namespace {

// A view, not a copy: the string must stay alive and unchanged while the span is in use.
std::span<const std::byte> AsBytes(const std::string& bytes)
{
    return std::as_bytes(std::span(bytes.data(), bytes.size()));
}

} // namespace

void TImageResource::LoadFromStorage(IHierStorage* element)
{
    TResource::LoadFromStorage(element);
    m_format = ReadEnumAttr(element, "format", kImageFormats, kFormatUnknown);
}

void TImageResource::SaveToStorage(IHierStorage* element)
{
    TResource::SaveToStorage(element);
    WriteEnumAttr(element, "format", kImageFormats, m_format, m_format != kFormatUnknown);
}

void TImageResource::LoadData()
{
    TResource::LoadData();
    if (m_loaded || !GetOwner()) return;
    // Set before the attempt, so a failed load counts as done too; otherwise each getter call on
    // an on-demand resource would read the broken file again.
    m_loaded = true;
    try {
        Ref<TSurface> picture = LoadPicture();
        if (picture) m_surface = picture;
    } catch (const TEngineError& failure) {
        Report(GetFile(), failure.what());
    }
}

void TImageResource::UnloadData()
{
    TResource::UnloadData();
    m_surface.Reset();
    m_loaded = false;
}

int TImageResource::GetWidth()
{
    if (GetNotLoaded()) LoadData();
    return m_surface ? m_surface->GetWidth() : 0;
}

int TImageResource::GetHeight()
{
    if (GetNotLoaded()) LoadData();
    return m_surface ? m_surface->GetHeight() : 0;
}

Ref<ISurface> TImageResource::GetSurface()
{
    if (GetNotLoaded()) LoadData();
    return m_surface;
}

void TImageResource::Report(const std::string& path, const std::string& reason)
{
    LogError("resources", "image \"" + GetName() + "\": \"" + path + "\": " + reason);
}

std::optional<std::string> TImageResource::ReadFile(const std::string& path)
{
    // The owner is used unchecked: LoadData has already returned if there is none.
    std::unique_ptr<TStream> stream = GetOwner()->OpenStream(path);
    if (!stream) {
        Report(path, "cannot be opened");
        return std::nullopt;
    }
    std::optional<std::string> bytes = ReadToEnd(*stream);
    if (!bytes) Report(path, "cannot be read");
    return bytes;
}

Ref<TSurface> TImageResource::LoadPicture()
{
    const std::string& file = GetFile();
    std::string error;
    const auto decodeFile = [&](const std::string& path, auto decode) -> Ref<TSurface> {
        const std::optional<std::string> bytes = ReadFile(path);
        if (!bytes) return nullptr;
        // The limit is passed explicitly because a decoder called through a function pointer loses
        // its default arguments.
        Ref<TSurface> picture = decode(AsBytes(*bytes), error, kMaxImagePixels);
        if (!picture) Report(path, error);
        return picture;
    };
    switch (m_format) {
    case kFormatPng: return decodeFile(file, DecodeColourPng);
    case kFormatJpeg: return decodeFile(file, DecodeJpeg);
    case kFormatJpng: {
        // The colour picture is the alpha picture's path with its last four characters
        // replaced, "a.png" pairing with "a.jpg".
        if (file.size() < 4) {
            Report(file, "too short a name to derive the colour picture's from");
            return nullptr;
        }
        // The colour picture comes first: the alpha values are written into its surface, and its
        // size decides whether the alpha picture is large enough.
        Ref<TSurface> picture = decodeFile(file.substr(0, file.size() - 4) + ".jpg", DecodeJpeg);
        if (!picture) return nullptr;
        const std::optional<std::string> alpha = ReadFile(file);
        if (!alpha) return nullptr;
        if (!ApplyGreyPngAlpha(AsBytes(*alpha), *picture, error)) {
            Report(file, error);
            return nullptr;
        }
        // DecodeJpeg leaves has-alpha off, so it is turned on here, once the alpha bytes are
        // really in place.
        picture->SetHasAlpha(true);
        return picture;
    }
    default:
        return nullptr;
    }
}

} // namespace glint
