// Resources: named pieces of media the engine loads from data files (images, bitmap fonts,
// sound samples, music, random groups), created by type key from resource lists, tagged so a
// group unloads at once, kept by the engine under their names. This file holds the resource
// interfaces of every kind, the resource base class and the resource collection.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/audio_device.h"
#include "engine/core/engine_iface.h"
#include "engine/services/persist.h"
#include "engine/surface/rect.h"

namespace glint {

class ISurface;

class IResource : public virtual INamedObject {
public:
    virtual std::string GetTag() = 0;
    virtual void SetTag(std::string_view tag) = 0;
    virtual void LoadData() = 0;
    virtual void UnloadData() = 0;
    // Keeps the owner and loads the data unless the resource loads on demand.
    virtual void SetOwner(IResourceOwner* owner) = 0;
    // Unloads the data, then forgets the owner.
    virtual void Detach() = 0;
};

class IResourceCollection : public virtual ICollection {
public:
    // Walks from the last resource to the first; each whose tag equals the tag exactly (every
    // one for "") is detached and removed.
    virtual void RemoveByTag(std::string_view tag) = 0;
    // By position (integer) or name (text); nothing when absent.
    virtual Ref<IResource> GetResource(const TVariant& address) = 0;
    // Adds under its name; false (not added) when the name is present.
    virtual bool AddResource(Ref<IResource> resource) = 0;
};

class IImageResource : public virtual IResource {
public:
    // Each loads the picture first when it is not loaded (load on demand); a picture that
    // failed to load answers 0, 0 and nothing.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual Ref<ISurface> GetSurface() = 0;
};

class ISymbol : public virtual INamedObject {
public:
    virtual int GetCharCode() = 0;
    virtual void SetCharCode(int code) = 0;
    virtual TRect GetRect() = 0;
    virtual void SetRect(const TRect& rect) = 0;
    virtual int GetWidth() = 0;  // right - left
    virtual int GetHeight() = 0; // bottom - top
    virtual int GetLeftSpacing() = 0;
    virtual int GetRightSpacing() = 0;
    virtual void SetLeftSpacing(int pixels) = 0;
    virtual void SetRightSpacing(int pixels) = 0;
};

class ISymbolCollection : public virtual ICollection {
public:
    virtual Ref<ISymbol> GetSymbol(const TVariant& address) = 0;
    virtual bool AddSymbol(Ref<ISymbol> symbol) = 0;
};

class IFontResource : public virtual IImageResource {
public:
    virtual int GetLineHeight() = 0;
    // The glyph of the text's first UTF-16 character (keyed by its decimal code); nothing for
    // an empty text or a character the font lacks.
    virtual Ref<ISymbol> GetSymbol(std::u16string_view text) = 0;
};

class ISoundResource : public virtual IResource {
public:
    virtual AudioHandle GetSample() = 0;
    virtual int GetMasterVolume() = 0; // 0..100
    // A group draws its member at random; a single resource does nothing.
    virtual void SelectMember() = 0;
};

class IMusicResource : public virtual IResource {
public:
    virtual AudioHandle GetHandle() = 0;
    virtual int GetFormat() = 0; // 0 mo3, 1 ogg
    virtual void SelectMember() = 0;
};

// The base of every resource: tag, file, owner and the not-loaded flag ("loadbydemand").
class TResource : public TPersistObject, public virtual IResource {
public:
    void Init() override;
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

    std::string GetTag() override { return m_tag; }
    void SetTag(std::string_view tag) override { m_tag = std::string(tag); }
    // Base: clears the not-loaded flag.
    void LoadData() override { m_notLoaded = false; }
    // Base: sets the not-loaded flag.
    void UnloadData() override { m_notLoaded = true; }
    void SetOwner(IResourceOwner* owner) override;
    void Detach() override;

    const std::string& GetFile() const { return m_file; }
    bool GetNotLoaded() const { return m_notLoaded; }
    IResourceOwner* GetOwner() const { return m_owner; }

protected:
    void SetNotLoaded(bool notLoaded) { m_notLoaded = notLoaded; }

private:
    std::string m_tag;
    std::string m_file;
    IResourceOwner* m_owner = nullptr; // the engine, which outlives its resources
    bool m_notLoaded = false;
};

// Resources keyed by name; items are created from each element's "type".
class TResourceCollection : public TTypedCreationPersistItemCollection, public virtual IResourceCollection {
public:
    void Init() override;
    void RemoveByTag(std::string_view tag) override;
    Ref<IResource> GetResource(const TVariant& address) override;
    bool AddResource(Ref<IResource> resource) override;

protected:
    Ref<TAbstractObject> CreateItem(IHierStorage* element) override;
    void AddItem(const Ref<TAbstractObject>& object) override;
};

// The class registered under the type key (a type string with an init string is accepted),
// kept only when it is a resource; a non-empty name is set.
Ref<IResource> CreateResource(std::string_view typeKey, std::string_view name);

} // namespace glint
