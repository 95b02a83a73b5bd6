// A resource owner for tests: streams over files written into a temporary folder, audio
// loaders that record every call and hand out fresh handles, and a name-keyed set of resources.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_iface.h"
#include "engine/core/resource.h"
#include "engine/foundation/collection.h"
#include "support/temp_dir.h"

namespace glint::test {

class FakeOwner : public IResourceOwner {
public:
    // Writes a data file ("\" or "/" separated) into the owner's folder.
    void WriteFile(const std::string& path, const std::string& bytes);

    std::unique_ptr<TStream> OpenStream(std::string_view fileName) override;
    TPixelFormat GetPixelFormat() override { return {}; }
    uint32_t ColorToDisplay(uint32_t) override { return 0; }
    AudioHandle LoadMusic(std::string_view fileName) override;
    void FreeMusic(AudioHandle music) override;
    AudioHandle LoadSample(std::string_view fileName, int maxPlaybacks, bool loop) override;
    AudioHandle LoadSampleChannel(std::string_view fileName, AudioHandle& sample) override;
    void FreeSample(AudioHandle sample) override;
    Ref<IResource> GetResource(std::string_view name) override;

    void AddResource(const Ref<IResource>& resource);

    // Every audio call as text, e.g. "LoadSample(boom.wav,1,0)=1", "FreeSample(1)".
    std::vector<std::string> calls;
    // Every OpenStream, including those that found nothing.
    std::vector<std::string> opened;
    // Handles loaded and not yet freed.
    std::vector<AudioHandle> live;
    // As a missing audio library: every loader answers 0.
    bool audioOff = false;

private:
    AudioHandle NextHandle();
    void Free(const char* what, AudioHandle handle);

    TTempDir m_dir;
    TInterfaceCollection m_resources;
    AudioHandle m_next = 0;
};

// Registers the resource type keys once for the whole test program.
void EnsureResourceClasses();

// A resource as a resource list makes it: created from the element's "type" and "name" and
// loaded from it, without an owner yet. Nothing for an unknown type.
Ref<IResource> MakeResource(std::string_view xml);

// MakeResource, then SetOwner (which loads unless on demand), as interface I.
template <class I>
Ref<I> OwnedResource(FakeOwner& owner, std::string_view xml)
{
    Ref<IResource> resource = MakeResource(xml);
    if (resource) resource->SetOwner(&owner);
    return Query<I>(resource);
}

} // namespace glint::test
