// The hierarchical storage every persistent object loads from and saves into: an element with
// a name, attributes, child elements, text and XML content (IHierStorage), and the document
// behind it (IHierStorageRoot). All texts cross these interfaces as UTF-8.
//
// An element whose "_outstorage" attribute holds a storage spec ("file=PATH\cryptkey=KEY")
// reads the attributes and children it lacks from that file (its fall-back storage).
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/object.h"
#include "engine/foundation/variant.h"

namespace glint {

class IHierPersist;
class TXMLDocument; // the document shared by the storages of one XML tree

// A node of an XML document as storages hand it to each other. Opaque outside the XML
// storage; valid while a storage of its document holds the document.
struct TXmlNodeHandle {
    void* node = nullptr;
    explicit operator bool() const { return node != nullptr; }
    friend bool operator==(TXmlNodeHandle, TXmlNodeHandle) = default;
};

// The one rule for the element and attribute names the program writes (storage and options):
// an ASCII letter, "_" or ":" first, then also digits, "-" and "."; names that begin with
// "xml" in any case are reserved by XML and refused. A name outside the ASCII subset would
// be written into a document that other readers may refuse.
bool IsXmlName(std::string_view name);

// One element. Operations are in their fixed order. "Value" means a variant holding a UTF-8
// text; writers take any variant by its text form, and a text that is not well-formed UTF-8
// is stored as the empty text. Element and attribute names are ASCII and match exactly.
// A storage bound to no element answers empty texts, 0, defaults and nothing.
class IHierStorage : public virtual TAbstractObject {
public:
    virtual std::string GetName() = 0;
    virtual int GetAttributeCount() = 0;
    virtual std::string GetAttributeName(int index) = 0;
    // The index-th attribute's value, else the default; a result equal to the default
    // (compared as texts) is asked of the fall-back storage by the attribute's name.
    virtual TVariant GetAttributeValue(int index, const TVariant& defaultValue) = 0;
    // The named attribute's value, else the default; a result equal to the default (compared
    // as texts) is asked of the fall-back storage, which gives its own value or the default.
    virtual TVariant GetAttribute(std::string_view name, const TVariant& defaultValue) = 0;
    virtual void SetAttributeValue(int index, const TVariant& value) = 0;
    virtual void SetAttribute(std::string_view name, const TVariant& value) = 0;
    virtual void RemoveAttribute(std::string_view name) = 0;
    // Appends a new empty child element; nothing when the name is not a valid XML name.
    virtual Ref<IHierStorage> AddChild(std::string_view name) = 0;
    // Child elements of that tag; an empty name counts all child nodes. 0 here gives the
    // fall-back storage's count.
    virtual int GetChildCount(std::string_view name) = 0;
    // The index-th (from 0) child of that tag in document order (an empty name: the index-th
    // child node); when there is none here, the fall-back storage's GetChild(name, index).
    virtual Ref<IHierStorage> GetChild(std::string_view name, int index) = 0;
    // The first child element of that tag; the fall-back storage is not asked.
    virtual Ref<IHierStorage> FindChild(std::string_view name) = 0;
    virtual TVariant GetText() = 0;
    virtual void SetText(const TVariant& value) = 0;
    // GetText of GetChild(name, 0); an empty variant when there is no such child.
    virtual TVariant GetChildText(std::string_view name) = 0;
    // SetText on GetChild(name, 0), adding the child first when there is none.
    virtual void SetChildText(std::string_view name, const TVariant& value) = 0;
    // Appends a deep copy of the other storage's element as the last child; false when the
    // other is not an XML storage.
    [[nodiscard]] virtual bool AppendCopy(IHierStorage* other) = 0;
    // Removes the other storage's element from this element's children. Storages bound to
    // the removed element or below it become unbound.
    virtual void RemoveChild(IHierStorage* child) = 0;
    // The element's own XML text. NOTE: UTF-8, like every text inside the program.
    virtual std::string GetXML() = 0;
    // The text when the element holds nothing or a single text node, else its inner XML.
    virtual TVariant GetContent() = 0;
    // An XML text appends a copy of its root element; a plain text becomes the element's text.
    // A text the XML parser rejects raises TEngineError.
    virtual void SetContent(const TVariant& value) = 0;
    virtual TVariant GetChildContent(std::string_view name) = 0;
    virtual void SetChildContent(std::string_view name, const TVariant& value) = 0;
    // "/"-separated steps, each matching a child's tag or its "name" attribute without regard
    // to case; with a list tag, the children of the first child of that tag are tried first.
    // An empty path gives this storage.
    virtual Ref<IHierStorage> FindPath(std::string_view path, std::string_view listTag) = 0;
    // Attaches the storage to a node of a document and opens the node's fall-back storage;
    // a fall-back file that does not parse raises TEngineError and leaves the storage as it was.
    virtual void Bind(TXmlNodeHandle node, TXMLDocument* document) = 0;
    virtual void Unbind() = 0;
    virtual TXmlNodeHandle GetNode() = 0;
};

// The form in which one XML storage accepts another (AppendCopy, RemoveChild) and holds its
// fall-back storage; storages of other kinds are refused.
class IXMLStorageSlave : public virtual IHierStorage {
};

// The document behind a storage.
class IHierStorageRoot : public virtual TAbstractObject {
public:
    // A new document holding one empty root element (no XML declaration).
    [[nodiscard]] virtual bool New(std::string_view rootName) = 0;
    // Reads the file by the data-path rules and parses it; false when it cannot be opened or
    // does not parse (the storage is then unchanged).
    [[nodiscard]] virtual bool LoadFromFile(std::string_view path) = 0;
    [[nodiscard]] virtual bool LoadFromText(std::string_view text) = 0;
    [[nodiscard]] virtual bool LoadObject(IHierPersist* object) = 0;
    // Replaces the file (a "res:" path writes nothing): the old file stays whole until the new
    // one is complete. A file that cannot be written raises TEngineError.
    [[nodiscard]] virtual bool SaveToFile(std::string_view path) = 0;
    // The document's XML text, UTF-8.
    virtual std::string SaveToText() = 0;
    [[nodiscard]] virtual bool SaveObject(IHierPersist* object) = 0;
};

// The load and save side of a persistent object, as the storage root drives it.
class IHierPersist : public virtual TAbstractObject {
public:
    virtual void Load(IHierStorage* element) = 0;
    virtual void Save(IHierStorage* element) = 0;
    virtual std::string GetTagName() = 0;
};

// Factories. Each storage they return answers both IHierStorage and IHierStorageRoot.

// As LoadFromFile on a new storage; nothing when the file cannot be opened or does not parse.
Ref<IHierStorage> LoadStorageFile(std::string_view path);
// Parses the text; a text without any element (the empty text included) gives a storage bound
// to no element; a text the XML parser rejects raises TEngineError, with no line of its own:
// the caller that takes the failure path says what failed.
Ref<IHierStorage> ParseStorage(std::string_view text);
// A new document with one empty root element; nothing when the name is not a valid XML name.
Ref<IHierStorageRoot> NewStorage(std::string_view rootName);

// Storage specs: init strings with "file" (the path) and "cryptkey" (absent or empty: plain
// XML; otherwise the file holds the hexadecimal text of the enciphered UTF-8 XML).
//
// Nothing without a file; a file that cannot be read gives a storage bound to no element;
// a text that does not parse raises TEngineError.
Ref<IHierStorage> OpenStorageSpec(std::string_view spec);
// Writes the storage's whole document to the storage spec's file (relative to the current folder),
// creating the missing folders. The old file stays whole until the new one is complete; a
// file that cannot be written raises TEngineError. Nothing is written without a file.
void WriteStorageSpec(IHierStorage* storage, std::string_view spec);

// The engine's own data files (the game description, resource lists, language files): read
// whole by the data-path rules, deciphered from the hexadecimal form when a key is given, and
// parsed. On failure root is nothing and fault completes the caller's one line after the
// file's name ("is missing or cannot be opened", "does not decipher ...", "is not XML: ...").
struct TDataDocument {
    Ref<IHierStorage> root;
    std::string fault;
    bool missing = false; // the file could not be opened at all
};
[[nodiscard]] TDataDocument ReadDataDocument(std::string_view path, std::string_view key);

// The text in the code page of window titles, which on this system is UTF-8.
std::string WideToAnsi(std::u16string_view wide);

} // namespace glint
