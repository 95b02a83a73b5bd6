// Sound and music cues: small data objects that name a sound or music resource and carry the
// options a widget or screen plays it with, and the "sounds" and "musics" collections that
// keep them. The engine plays them (PlaySound, PlayMusic); type keys "Sound" and "Music".
#pragma once

#include <string>
#include <string_view>

#include "engine/services/persist.h"

namespace glint {

class ISound : public virtual IPropertyObject {
public:
    // A sound resource or sound group.
    virtual std::string GetResourceName() = 0;
    // Percent of the resource's master volume; below 1 means the master volume itself.
    virtual int GetVolume() = 0;
    virtual void SetVolume(int volume) = 0;
    // -100 left .. 100 right; kPanUnchanged (-101) leaves the channel's pan.
    virtual int GetPan() = 0;
    virtual void SetPan(int pan) = 0;
    // Duck the music while this cue plays.
    virtual bool GetMuteMusic() = 0;
    virtual void SetMuteMusic(bool muteMusic) = 0;
};

class IMusic : public virtual IPropertyObject {
public:
    // A music resource or music group.
    virtual std::string GetResourceName() = 0;
};

class ISoundCollection : public virtual ICollection {
public:
    // By position (integer) or cue name (text); nothing when absent.
    virtual Ref<ISound> GetSound(const TVariant& address) = 0;
    // Under its name; false (not kept) when the name is present.
    virtual bool AddSound(Ref<ISound> sound) = 0;
};

class IMusicCollection : public virtual ICollection {
public:
    virtual Ref<IMusic> GetMusic(const TVariant& address) = 0;
    virtual bool AddMusic(Ref<IMusic> music) = 0;
};

// Element "sound": "resourcename", "volume" (-1), "pan" (-101), "mutemusic" ("no"). As
// properties (exact names) "volume", "pan" and "mutemusic" read and write, "resourcename"
// only reads.
class TSound : public TPropertyObject, public virtual ISound {
public:
    static constexpr std::string_view kTypeKey = "Sound";

    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void SetProperty(std::string_view name, const TVariant& value) override;
    TVariant GetProperty(std::string_view name) override;

    std::string GetResourceName() override { return m_resourceName; }
    int GetVolume() override { return m_volume; }
    void SetVolume(int volume) override { m_volume = volume; }
    int GetPan() override { return m_pan; }
    void SetPan(int pan) override { m_pan = pan; }
    bool GetMuteMusic() override { return m_muteMusic; }
    void SetMuteMusic(bool muteMusic) override { m_muteMusic = muteMusic; }

    static constexpr int kDefaultVolume = -1;
    static constexpr int kDefaultPan = -101;

private:
    std::string m_resourceName;
    int m_volume = kDefaultVolume;
    int m_pan = kDefaultPan;
    bool m_muteMusic = false;
};

// Element "music": "resourcename", also a property that reads and writes.
class TMusic : public TPropertyObject, public virtual IMusic {
public:
    static constexpr std::string_view kTypeKey = "Music";

    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void SetProperty(std::string_view name, const TVariant& value) override;
    TVariant GetProperty(std::string_view name) override;

    std::string GetResourceName() override { return m_resourceName; }

private:
    std::string m_resourceName;
};

// "sounds" of "sound" elements, every item a TSound, keyed by cue name.
class TSoundCollection : public TStaticCreationPersistItemCollection, public virtual ISoundCollection {
public:
    void Init() override;
    Ref<ISound> GetSound(const TVariant& address) override;
    bool AddSound(Ref<ISound> sound) override;
};

// "musics" of "music" elements, every item a TMusic, keyed by cue name.
class TMusicCollection : public TStaticCreationPersistItemCollection, public virtual IMusicCollection {
public:
    void Init() override;
    Ref<IMusic> GetMusic(const TVariant& address) override;
    bool AddMusic(Ref<IMusic> music) override;
};

} // namespace glint
