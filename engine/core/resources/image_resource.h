// The image resource: a picture loaded through the owner's streams in one of three formats
// ("png", "jpeg", or "jpng": a JPEG colour picture with a grey PNG alpha picture), on demand
// when the resource is marked so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/resource.h"
#include "engine/surface/surface.h" // Ref<ISurface> members need the whole class

namespace glint {

class TImageResource : public TResource, public virtual IImageResource {
public:
    static constexpr std::string_view kTypeKey = "ImageResource";

    // Positions in kImageFormats.
    enum Format : int { kFormatPng = 0, kFormatJpeg = 1, kFormatJpng = 2, kFormatUnknown = 3 };
    static constexpr const char* kImageFormats = "/png/jpeg/jpng/unknown";

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    // Loads once until UnloadData; a failed load leaves no surface and is not retried before.
    // Without an owner nothing is loaded yet, and SetOwner loads.
    void LoadData() override;
    void UnloadData() override;

    int GetWidth() override;
    int GetHeight() override;
    Ref<ISurface> GetSurface() override;

    int GetFormat() const { return m_format; }

private:
    // The file read whole through the owner; nothing (reported) when it cannot be.
    std::optional<std::string> ReadFile(const std::string& path);
    // The picture by the format, nothing (reported) when it does not load.
    Ref<TSurface> LoadPicture();
    void Report(const std::string& path, const std::string& reason);

    int m_format = kFormatUnknown;
    Ref<ISurface> m_surface;
    bool m_loaded = false;
};

} // namespace glint
