/*
 * Serves resources under test with files from a temporary folder and with numbered handles in
 * place of real audio. The loaders and the frees append to one call log, so a test can compare the
 * exact order of the calls, while a list of live handles shows what has not been freed. Resources
 * are built from XML without an owner; loading through this class starts once a test sets it as
 * their owner.
 */
#include "fake_owner.h"

#include <algorithm>

#include "engine/core/engine_module.h"
#include "engine/services/attributes.h"
#include "engine/services/persist.h"
#include "engine/storage/hier_storage.h"
#include "engine/storage/stream.h"

namespace glint::test {
namespace {

std::string Slashed(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

} // namespace

void FakeOwner::WriteFile(const std::string& path, const std::string& bytes) { m_dir.Write(Slashed(path), bytes); }

std::unique_ptr<TStream> FakeOwner::OpenStream(std::string_view fileName)
{
    // Recorded before the checks, so empty names and failed opens are listed too.
    opened.emplace_back(fileName);
    if (fileName.empty()) return nullptr;
    return TFileStream::OpenForReading((m_dir.Path() / Slashed(fileName)).string());
}

AudioHandle FakeOwner::NextHandle()
{
    if (audioOff) return kNoAudioHandle;
    // Counting up before use keeps handles distinct within one owner and starts them at 1.
    live.push_back(++m_next);
    return m_next;
}

void FakeOwner::Free(const char* what, AudioHandle handle)
{
    calls.push_back(std::string(what) + "(" + std::to_string(handle) + ")");
    // Freeing a handle that is not live changes nothing here, but the call is still logged.
    live.erase(std::remove(live.begin(), live.end(), handle), live.end());
}

AudioHandle FakeOwner::LoadMusic(std::string_view fileName)
{
    const AudioHandle music = NextHandle();
    calls.push_back("LoadMusic(" + std::string(fileName) + ")=" + std::to_string(music));
    return music;
}

void FakeOwner::FreeMusic(AudioHandle music) { Free("FreeMusic", music); }

AudioHandle FakeOwner::LoadSample(std::string_view fileName, int maxPlaybacks, bool loop)
{
    const AudioHandle sample = NextHandle();
    calls.push_back("LoadSample(" + std::string(fileName) + "," + std::to_string(maxPlaybacks) + "," +
                    (loop ? "1" : "0") + ")=" + std::to_string(sample));
    return sample;
}

AudioHandle FakeOwner::LoadSampleChannel(std::string_view fileName, AudioHandle& sample)
{
    // The sample takes its number before the channel, so a first load gives sample 1 and channel
    // 2, logged as "=2,1".
    sample = NextHandle();
    // A channel is no separate load: it goes with its sample.
    const AudioHandle channel = audioOff ? kNoAudioHandle : ++m_next;
    calls.push_back("LoadSampleChannel(" + std::string(fileName) + ")=" + std::to_string(channel) + "," +
                    std::to_string(sample));
    return channel;
}

void FakeOwner::FreeSample(AudioHandle sample) { Free("FreeSample", sample); }

Ref<IResource> FakeOwner::GetResource(std::string_view name)
{
    // The cast gives null for a stored object that is no resource.
    return Ref<IResource>(dynamic_cast<IResource*>(m_resources.GetByKey(name)));
}

void FakeOwner::AddResource(const Ref<IResource>& resource)
{
    m_resources.Add(Ref<TAbstractObject>(resource), false, resource->GetName());
}

void EnsureResourceClasses()
{
    // A function-local static is initialised once, however often this is called; the comma
    // expression turns the registration call into a value for it.
    static const bool registered = (RegisterEngineClasses(), true);
    (void)registered;
}

Ref<IResource> MakeResource(std::string_view xml)
{
    EnsureResourceClasses();
    Ref<IHierStorage> element = ParseStorage(xml);
    Ref<IResource> resource =
        CreateResource(ReadTextAttr(element.Get(), "type", ""), ReadTextAttr(element.Get(), "name", ""));
    // An unknown type leaves the Ref empty, which is passed on to the caller.
    if (resource) LoadFromElement(resource.Get(), element.Get());
    return resource;
}

} // namespace glint::test
