/*
 * Turns stored attributes into sound and music resources that hold device handles borrowed through
 * their owner. Attributes are read first, the owner is set next, and LoadData then asks it for
 * handles; the getters trigger that load themselves when it is still pending. UnloadData hands the
 * handles back through the same owner, so it has to run while the owner is still set.
 */
#include "engine/core/resources/sound_resource.h"

#include <algorithm>

#include "engine/services/attributes.h"

namespace glint {

// --- TSoundResource -------------------------------------------------------------------------

void TSoundResource::LoadFromStorage(IHierStorage* element)
{
    TResource::LoadFromStorage(element);
    // A 16-bit count and a percentage: values beyond them are held at the nearest bound.
    m_maxPlaybacks = std::clamp(ReadIntAttr(element, "maxplaybacks", 0), 0, 65535);
    // An absent attribute gives 100, and 150 is also held at 100, so neither is written back by
    // SaveToStorage.
    m_masterVolume = std::clamp(ReadIntAttr(element, "master_volume", 100), 0, 100);
}

void TSoundResource::SaveToStorage(IHierStorage* element)
{
    TResource::SaveToStorage(element);
    WriteIntAttr(element, "maxplaybacks", m_maxPlaybacks, m_maxPlaybacks != 0);
    WriteIntAttr(element, "master_volume", m_masterVolume, m_masterVolume != 100);
}

void TSoundResource::LoadData()
{
    TResource::LoadData();
    // A second load would lose the first sample without freeing it.
    if (m_sample != kNoAudioHandle) return;
    if (IResourceOwner* owner = GetOwner()) m_sample = owner->LoadSample(GetFile(), m_maxPlaybacks, false);
}

void TSoundResource::UnloadData()
{
    // The handle is cleared even without an owner, so a later LoadData can load afresh.
    if (IResourceOwner* owner = GetOwner(); owner && m_sample != kNoAudioHandle) owner->FreeSample(m_sample);
    m_sample = kNoAudioHandle;
    TResource::UnloadData();
}

void TSoundResource::SetOwner(IResourceOwner* owner)
{
    // LoadData passes this count to the owner. The raised value is also what a later save writes:
    // 0 in the data comes back as 1.
    if (m_maxPlaybacks == 0) m_maxPlaybacks = 1;
    TResource::SetOwner(owner);
}

AudioHandle TSoundResource::GetSample()
{
    if (GetNotLoaded() && GetOwner()) LoadData();
    return m_sample;
}

// --- TMusicResource -------------------------------------------------------------------------

void TMusicResource::LoadFromStorage(IHierStorage* element)
{
    TResource::LoadFromStorage(element);
    m_format = ReadEnumAttr(element, "format", kMusicFormats, kFormatMo3);
}

void TMusicResource::SaveToStorage(IHierStorage* element)
{
    TResource::SaveToStorage(element);
    WriteEnumAttr(element, "format", kMusicFormats, m_format, m_format == kFormatOgg);
}

void TMusicResource::LoadData()
{
    TResource::LoadData();
    IResourceOwner* owner = GetOwner();
    // Either handle counts as loaded, so an ogg sample left without a channel is kept for
    // UnloadData to free.
    if (!owner || m_handle != kNoAudioHandle || m_sample != kNoAudioHandle) return;
    if (m_format == kFormatOgg) m_handle = owner->LoadSampleChannel(GetFile(), m_sample);
    else m_handle = owner->LoadMusic(GetFile());
}

void TMusicResource::UnloadData()
{
    if (IResourceOwner* owner = GetOwner()) {
        // The format picks the matching free call, so m_format must not change between load and
        // unload. For ogg only the sample is freed; the channel handle is merely cleared.
        if (m_format == kFormatOgg) {
            if (m_sample != kNoAudioHandle) owner->FreeSample(m_sample);
        } else if (m_handle != kNoAudioHandle) {
            owner->FreeMusic(m_handle);
        }
    }
    m_handle = kNoAudioHandle;
    m_sample = kNoAudioHandle;
    TResource::UnloadData();
}

AudioHandle TMusicResource::GetHandle()
{
    if (GetNotLoaded() && GetOwner()) LoadData();
    return m_handle;
}

} // namespace glint
