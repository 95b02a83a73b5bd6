/*
 * Stores sound and music cues as named objects that move between storage elements, scriptable
 * properties and keyed collections. A cue holds just the name of its resource and its options;
 * nothing here looks the resource up or checks that it exists. The collections set their tag names
 * and item class in Init, which must run before they load, and share one helper that files a cue
 * under its own name.
 */
#include "engine/core/sound_cues.h"

#include "engine/services/attributes.h"

namespace glint {
namespace {

constexpr char kResourceName[] = "resourcename";

// The key is the cue's name at this moment; renaming the cue later does not move it to a new key.
// Keys ignore ASCII case, so with "Click" present a cue named "click" is refused, and only one cue
// with an empty name fits.
template <class Interface>
bool AddNamed(TInterfaceCollection& items, Ref<Interface> cue)
{
    if (!cue) return false;
    const std::string name = cue->GetName();
    return items.Add(Ref<TAbstractObject>(cue), false, name);
}

} // namespace

// --- TSound ---------------------------------------------------------------------------------

void TSound::Init()
{
    TPropertyObject::Init();
    SetTagName("sound");
}

void TSound::LoadFromStorage(IHierStorage* element)
{
    TPropertyObject::LoadFromStorage(element);
    m_resourceName = ReadTextAttr(element, kResourceName, "");
    m_volume = ReadIntAttr(element, "volume", kDefaultVolume);
    m_pan = ReadIntAttr(element, "pan", kDefaultPan);
    m_muteMusic = ReadBoolAttr(element, "mutemusic", false);
}

void TSound::SaveToStorage(IHierStorage* element)
{
    TPropertyObject::SaveToStorage(element);
    WriteTextAttr(element, kResourceName, m_resourceName, true);
    // Defaults are left out of the element and restored on load by the same constants. A volume of
    // 0 differs from -1 and is therefore written.
    WriteIntAttr(element, "volume", m_volume, m_volume != kDefaultVolume);
    WriteIntAttr(element, "pan", m_pan, m_pan != kDefaultPan);
    WriteBoolAttr(element, "mutemusic", m_muteMusic, m_muteMusic);
}

void TSound::SetProperty(std::string_view name, const TVariant& value)
{
    if (name == "volume") {
        // A value that does not convert leaves the field as it was and is not passed on to the
        // base class. Converted numbers are stored without a range check, here and in
        // LoadFromStorage.
        if (const auto volume = value.ToInt()) m_volume = *volume;
    } else if (name == "pan") {
        if (const auto pan = value.ToInt()) m_pan = *pan;
    } else if (name == "mutemusic") {
        if (const auto mute = value.ToBool()) m_muteMusic = *mute;
    } else {
        TPropertyObject::SetProperty(name, value);
    }
}

TVariant TSound::GetProperty(std::string_view name)
{
    if (name == "volume") return TVariant(m_volume);
    if (name == "pan") return TVariant(m_pan);
    if (name == "mutemusic") return TVariant(m_muteMusic);
    // Readable here but absent from SetProperty, where this name falls through to the base class.
    if (name == kResourceName) return TVariant(m_resourceName);
    return TPropertyObject::GetProperty(name);
}

// --- TMusic ---------------------------------------------------------------------------------

void TMusic::Init()
{
    TPropertyObject::Init();
    SetTagName("music");
}

void TMusic::LoadFromStorage(IHierStorage* element)
{
    TPropertyObject::LoadFromStorage(element);
    m_resourceName = ReadTextAttr(element, kResourceName, "");
}

void TMusic::SaveToStorage(IHierStorage* element)
{
    TPropertyObject::SaveToStorage(element);
    WriteTextAttr(element, kResourceName, m_resourceName, true);
}

void TMusic::SetProperty(std::string_view name, const TVariant& value)
{
    // Unlike in TSound, this name can be set, so a cue can be pointed at another piece after
    // loading.
    if (name == kResourceName) {
        // Empty and null carry no name to take.
        if (!value.IsEmptyOrNull()) m_resourceName = value.ToText();
    } else {
        TPropertyObject::SetProperty(name, value);
    }
}

TVariant TMusic::GetProperty(std::string_view name)
{
    if (name == kResourceName) return TVariant(m_resourceName);
    return TPropertyObject::GetProperty(name);
}

// --- collections ----------------------------------------------------------------------------

void TSoundCollection::Init()
{
    TStaticCreationPersistItemCollection::Init();
    SetTagNames("sounds", "sound");
    SetItemClass<TSound>();
}

// Text is matched as a key and an integer as a position, so the text "2" finds a cue named 2, not
// the third one. The result is also null when the item does not answer ISound.
Ref<ISound> TSoundCollection::GetSound(const TVariant& address) { return Items().GetAs<ISound>(address); }

bool TSoundCollection::AddSound(Ref<ISound> sound) { return AddNamed(Items(), std::move(sound)); }

void TMusicCollection::Init()
{
    TStaticCreationPersistItemCollection::Init();
    SetTagNames("musics", "music");
    SetItemClass<TMusic>();
}

Ref<IMusic> TMusicCollection::GetMusic(const TVariant& address) { return Items().GetAs<IMusic>(address); }

// A null cue gives false, just as a name already taken does.
bool TMusicCollection::AddMusic(Ref<IMusic> music) { return AddNamed(Items(), std::move(music)); }

} // namespace glint
