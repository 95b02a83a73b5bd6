// TXMLStorage: IHierStorage and IHierStorageRoot over a pugixml document.
#include "engine/storage/hier_storage.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "engine/foundation/error.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/foundation/utf.h"
#include "engine/storage/cipher.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"
#include "engine/storage/stream.h"
#include "engine/storage/text_encoding.h"

namespace glint {

// Declared ahead because the document keeps pointers to its storages, while the storage class
// needs the complete document type.
class TXMLStorage;

namespace {

constexpr char kTag[] = "storage";

// Deeper documents are refused: every reader above this layer walks elements recursively.
constexpr int kMaxXmlDepth = 256;
// "_outstorage" files may name further fall-back files; a chain longer than this is taken
// for a loop (a file naming itself would otherwise open without end). Counted per document, so
// that it also holds for storages made later from a fall-back document's elements.
constexpr int kMaxFallbackDepth = 8;

// parse_ws_pcdata_single: an element whose whole text is blanks keeps it (a thousand separator
// " "); blanks between elements are still dropped.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_ws_pcdata_single;
// Raw output adds no indentation or line breaks, which would otherwise end up in the saved text. A
// declaration that was parsed from the source is a node of the document and is still written; only
// the one pugixml would add by itself is left out.
constexpr unsigned kFormat = pugi::format_raw | pugi::format_no_declaration;

pugi::xml_node ToNode(TXmlNodeHandle handle) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(handle.node)); }

TXmlNodeHandle ToHandle(pugi::xml_node node) { return TXmlNodeHandle{node.internal_object()}; }

bool IsTextNode(pugi::xml_node node)
{
    // CDATA sections count as text, so readers see the same value whichever way it was written.
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// A writer's text: the variant's text form, or "" when that is not well-formed UTF-8.
std::string WritableText(const TVariant& value)
{
    std::string text = value.ToText();
    if (!IsWellFormedUtf8(text)) text.clear();
    return text;
}

// Read results are compared with the default as texts, as the stored values are texts.
bool EqualsDefault(const TVariant& value, const TVariant& defaultValue) { return value.ToText() == defaultValue.ToText(); }

std::string PrintNode(pugi::xml_node node)
{
    std::ostringstream out;
    node.print(out, "", kFormat);
    return out.str();
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name)
{
    // An empty node has no first attribute, so unbound storages get the empty attribute, whose
    // value reads as "".
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (name == a.name()) return a;
    }
    return {};
}

// A child node that GetChildCount and GetChild count for the name (an empty name: every node).
bool CountsAs(pugi::xml_node node, std::string_view name)
{
    // With an empty name, text nodes and processing instructions count as well, so such an index
    // is a position among all child nodes.
    return name.empty() || (node.type() == pugi::node_element && name == node.name());
}

// Gives the node itself when it already counts; to move on, callers pass its next sibling.
pugi::xml_node NextCounted(pugi::xml_node node, std::string_view name)
{
    while (node && !CountsAs(node, name)) node = node.next_sibling();
    return node;
}

pugi::xml_node FirstChildElement(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name()) return c;
    }
    return {};
}

// Depth starts at 0 for the document's own children, so depths 0 to 255 pass and a node at 256
// ends the walk. Text nodes take up a level like elements do.
struct TDepthCheck : pugi::xml_tree_walker {
    bool tooDeep = false;
    bool for_each(pugi::xml_node&) override
    {
        tooDeep = depth() >= kMaxXmlDepth;
        return !tooDeep;
    }
};

} // namespace

bool IsXmlName(std::string_view name)
{
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // Digits, "-" and "." are refused only in first place: "a1" passes, "1a" fails at i = 0.
        if (!letter && !(i > 0 && other)) return false;
    }
    // Setting bit 0x20 folds ASCII capitals to small letters, so "XmlData" is refused like
    // "xmlData", while "xm" is too short to be reserved.
    return !(name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l');
}

// The document shared by every storage bound to one of its nodes. It knows those storages so
// that removing a node can unbind the storages that stood for it or for a node below it.
class TXMLDocument : public TAbstractObject {
public:
    pugi::xml_document document;
    // 0 for a document read for its own sake; a fall-back document is one deeper than the
    // document of the element that named it.
    int fallbackDepth = 0;

    // Bumped by every change to the document's nodes or attributes: the cursors of its storages
    // (any of which may have made the change) are then stale.
    std::uint64_t Generation() const { return m_generation; }
    void Changed() { ++m_generation; }

    // Storages are listed by plain pointer and own the document, not the reverse; each one
    // deregisters in Unbind, which its destructor calls, so no entry outlives its storage.
    void Register(TXMLStorage* storage) { m_bound.push_back(storage); }
    void Deregister(TXMLStorage* storage)
    {
        // The last entry fills the gap, since the order of the list carries no meaning. A storage
        // that is not listed is ignored.
        const auto at = std::find(m_bound.begin(), m_bound.end(), storage);
        if (at != m_bound.end()) {
            *at = m_bound.back();
            m_bound.pop_back();
        }
    }
    // Unbinds the storages of the node and of its subtree; call before the node is freed.
    void UnbindSubtree(pugi::xml_node node);

private:
    std::vector<TXMLStorage*> m_bound;
    // Starts at 1 because 0 marks an empty cursor or a storage without a document.
    std::uint64_t m_generation = 1;
};

namespace {

// Has three outcomes: no document (rejected, error says why), a document without an element, and a
// document with a root. Callers test them in that order.
struct TParsedText {
    Ref<TXMLDocument> document; // nothing: the text was rejected
    std::string error;
    bool HasRoot() const { return document && document->document.document_element(); }
};

// The encoding rules, then the parse. A document without any element is a parsed document.
TParsedText ParseText(std::string_view bytes, int fallbackDepth = 0)
{
    // Has to live until load_buffer returns: after a conversion, text points into it. The parser
    // makes its own copy of the buffer.
    const TDecodedXmlText decoded = DecodeXmlText(bytes);
    const std::string_view text = decoded.Text(bytes);
    Ref<TXMLDocument> document(new TXMLDocument());
    document->fallbackDepth = fallbackDepth;
    const pugi::xml_parse_result result =
        document->document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    // Plain text such as "hello" or an empty text ends here and is no error; SetContent relies on
    // this to tell plain text from XML.
    if (result.status == pugi::status_no_document_element) return {document, {}};
    if (!result) {
        return {nullptr, std::string(result.description()) + " at offset " + std::to_string(result.offset)};
    }
    // The walk by pugixml goes over the tree without recursion, so even a very deep document can
    // be measured before it is refused.
    TDepthCheck depth;
    document->document.traverse(depth);
    if (depth.tooDeep) return {nullptr, "elements nested deeper than " + std::to_string(kMaxXmlDepth)};
    if (decoded.form == TDecodedXmlText::Form::Converted) {
        // The document now holds Unicode and is written back as UTF-8; a declaration that
        // still named the old encoding would have the text converted a second time on load.
        pugi::xml_node declaration = document->document.first_child();
        if (declaration.type() == pugi::node_declaration && declaration.attribute("encoding")) {
            declaration.attribute("encoding").set_value("UTF-8");
        }
    }
    return {document, {}};
}

// OpenStorageSpec for a fall-back: the document it opens is that deep in the chain.
Ref<IHierStorage> OpenSpec(std::string_view spec, int fallbackDepth);

} // namespace

class TXMLStorage final : public IXMLStorageSlave, public IHierStorageRoot {
public:
    // Without this the document would keep a pointer to a destroyed storage and follow it in
    // UnbindSubtree.
    ~TXMLStorage() override { Unbind(); }

    // --- IHierStorage ---

    std::string GetName() override { return m_node.name(); }

    int GetAttributeCount() override
    {
        const std::uint64_t generation = Generation();
        // An unbound storage has generation 0, which also marks an empty cache, so 0 has to be
        // excluded from the match.
        if (generation != 0 && m_attributeCount.generation == generation) return m_attributeCount.count;
        int count = 0;
        for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute()) ++count;
        m_attributeCount = {generation, {}, count};
        return count;
    }

    std::string GetAttributeName(int index) override { return AttributeAt(index).name(); }

    TVariant GetAttributeValue(int index, const TVariant& defaultValue) override
    {
        const pugi::xml_attribute a = AttributeAt(index);
        // An index out of range gives the default straight away, as there is no name to ask the
        // fall-back for.
        if (!a) return defaultValue;
        TVariant result(std::string(a.value()));
        // A value equal to the default is treated as if it were not set here: with "0" stored, a
        // default of 0 and "5" in the fall-back, the result is "5".
        if (m_fallback && EqualsDefault(result, defaultValue)) result = m_fallback->GetAttribute(a.name(), defaultValue);
        return result;
    }

    TVariant GetAttribute(std::string_view name, const TVariant& defaultValue) override
    {
        const pugi::xml_attribute a = FindAttribute(m_node, name);
        TVariant result = a ? TVariant(std::string(a.value())) : defaultValue;
        // Covers both the missing attribute, where result is the default itself, and the stored
        // value that equals it. The fall-back repeats the same rule with its own fall-back, so a
        // chain is searched until a differing value turns up.
        if (m_fallback && EqualsDefault(result, defaultValue)) result = m_fallback->GetAttribute(name, defaultValue);
        return result;
    }

    void SetAttributeValue(int index, const TVariant& value) override
    {
        pugi::xml_attribute a = AttributeAt(index);
        // Changing a value keeps the attribute in its place, so cursors stay valid and the
        // generation is not bumped.
        if (a) SetAttributeText(a, value);
    }

    void SetAttribute(std::string_view name, const TVariant& value) override
    {
        // Turns away unbound storages as well, whose node has the null type; past this line
        // m_document is set.
        if (m_node.type() != pugi::node_element) return;
        pugi::xml_attribute a = FindAttribute(m_node, name);
        if (!a) {
            // Only names about to be added are checked; an attribute that came from a file under
            // some other name can still be given a new value.
            if (!IsXmlName(name)) {
                LogError(kTag, "not an attribute name: \"" + std::string(name) + "\"");
                return;
            }
            a = m_node.append_attribute(std::string(name).c_str());
            m_document->Changed();
        }
        SetAttributeText(a, value);
    }

    void RemoveAttribute(std::string_view name) override
    {
        if (const pugi::xml_attribute a = FindAttribute(m_node, name)) {
            m_node.remove_attribute(a);
            // The cached attribute cursor of any storage on this node may point at the attribute
            // just freed, so the generation has to move on.
            m_document->Changed();
        }
    }

    Ref<IHierStorage> AddChild(std::string_view name) override
    {
        if (m_node.type() != pugi::node_element) return nullptr;
        if (!IsXmlName(name)) {
            LogError(kTag, "not an element name: \"" + std::string(name) + "\"");
            return nullptr;
        }
        const pugi::xml_node child = m_node.append_child(std::string(name).c_str());
        m_document->Changed();
        return MakeStorage(child);
    }

    int GetChildCount(std::string_view name) override
    {
        const std::uint64_t generation = Generation();
        int count = 0;
        // The cache holds the count for one name at a time and only for this document. The
        // fall-back is asked anew on each call, since changes to its document do not move our
        // generation.
        if (generation != 0 && m_childCount.generation == generation && m_childCount.name == name) {
            count = m_childCount.count;
        } else {
            for (pugi::xml_node c = NextCounted(m_node.first_child(), name); c; c = NextCounted(c.next_sibling(), name))
                ++count;
            m_childCount = {generation, std::string(name), count};
        }
        // The two counts are not added up: one own child of the name is enough to hide the
        // fall-back's number.
        if (count == 0 && m_fallback) return m_fallback->GetChildCount(name);
        return count;
    }

    Ref<IHierStorage> GetChild(std::string_view name, int index) override
    {
        if (const pugi::xml_node c = ChildAt(name, index)) return MakeStorage(c);
        // The index is passed on unchanged: with two own children of the name and three in the
        // fall-back, index 2 gives the fall-back's third child, although GetChildCount answers 2.
        if (m_fallback) return m_fallback->GetChild(name, index);
        return nullptr;
    }

    Ref<IHierStorage> FindChild(std::string_view name) override
    {
        const pugi::xml_node c = FirstChildElement(m_node, name);
        return c ? MakeStorage(c) : nullptr;
    }

    TVariant GetText() override
    {
        // GetChild with an empty name can bind a storage to a text node, whose text is its own
        // value.
        if (IsTextNode(m_node)) return TVariant(std::string(m_node.value()));
        std::string text;
        for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling()) {
            // Only direct text is joined, not that of child elements: in a<b>x</b>c the outer
            // element's text is "ac".
            if (IsTextNode(c)) text += c.value();
        }
        return TVariant(std::move(text));
    }

    void SetText(const TVariant& value) override
    {
        const std::string text = WritableText(value);
        if (IsTextNode(m_node)) {
            // The node stays where it is, so neither bound storages nor cursors are affected.
            m_node.set_value(text.c_str());
            return;
        }
        if (m_node.type() != pugi::node_element) return;
        for (pugi::xml_node c = m_node.first_child(); c;) {
            // Fetched first because RemoveNode frees c, and its sibling link with it.
            const pugi::xml_node next = c.next_sibling();
            if (IsTextNode(c)) RemoveNode(c);
            c = next;
        }
        if (!text.empty()) {
            // New text goes before the elements that were kept: setting "z" on x<b/>y gives z<b/>.
            // An empty text leaves no text node at all.
            m_node.prepend_child(pugi::node_pcdata).set_value(text.c_str());
            m_document->Changed();
        }
    }

    TVariant GetChildText(std::string_view name) override
    {
        // Reading may reach a child of the fall-back; SetChildText works only on this element's
        // own children.
        const Ref<IHierStorage> child = GetChild(name, 0);
        return child ? child->GetText() : TVariant();
    }

    void SetChildText(std::string_view name, const TVariant& value) override
    {
        if (const Ref<IHierStorage> child = OwnChildOrNew(name)) child->SetText(value);
    }

    bool AppendCopy(IHierStorage* other) override
    {
        // A null pointer or a storage of another kind gives null here, which is reported as false.
        auto* source = dynamic_cast<IXMLStorageSlave*>(other);
        if (source == nullptr || m_node.type() != pugi::node_element) return false;
        const pugi::xml_node node = ToNode(source->GetNode());
        if (!node) return false;
        // The copy belongs to this document, so the source may come from another document and be
        // freed afterwards.
        const bool appended = static_cast<bool>(m_node.append_copy(node));
        m_document->Changed();
        return appended;
    }

    void RemoveChild(IHierStorage* child) override
    {
        auto* other = dynamic_cast<IXMLStorageSlave*>(child);
        if (other == nullptr || !m_node) return;
        const pugi::xml_node node = ToNode(other->GetNode());
        // Only direct children are removed; a node deeper down or in another document is ignored.
        // The storage passed in is itself unbound by the removal.
        if (node && node.parent() == m_node) RemoveNode(node);
    }

    std::string GetXML() override { return m_node ? PrintNode(m_node) : std::string(); }

    TVariant GetContent() override
    {
        const pugi::xml_node first = m_node.first_child();
        // A lone text comes back unescaped, as "a & b", whereas the inner XML below is markup in
        // which the same text reads "a &amp; b".
        if (!first || (!first.next_sibling() && IsTextNode(first))) return GetText();
        std::string inner;
        for (pugi::xml_node c = first; c; c = c.next_sibling()) inner += PrintNode(c);
        return TVariant(std::move(inner));
    }

    void SetContent(const TVariant& value) override
    {
        // The parsed storage holds a document of its own, which lives until the copy has been
        // made.
        const Ref<IHierStorage> parsed = ParseStorage(WritableText(value));
        if (parsed->GetNode()) {
            // Appends without clearing, so what the element already holds is kept; the plain text
            // branch replaces the old text.
            AppendCopy(parsed.Get());
        } else {
            SetText(value);
        }
    }

    TVariant GetChildContent(std::string_view name) override
    {
        const Ref<IHierStorage> child = GetChild(name, 0);
        return child ? child->GetContent() : TVariant();
    }

    void SetChildContent(std::string_view name, const TVariant& value) override
    {
        if (const Ref<IHierStorage> child = OwnChildOrNew(name)) child->SetContent(value);
    }

    Ref<IHierStorage> FindPath(std::string_view path, std::string_view listTag) override
    {
        // Returns this very storage, not a new one, even when it is unbound.
        if (path.empty()) return Ref<IHierStorage>(this);
        pugi::xml_node current = m_node;
        while (current && !path.empty()) {
            const std::size_t slash = path.find('/');
            // For "a/b" the first round takes "a" and leaves "b", the second takes "b" and leaves
            // nothing. A trailing "/" leaves an empty rest and so changes nothing.
            const std::string_view step = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
            pugi::xml_node found;
            if (!listTag.empty()) {
                // Each level starts with the list, so a match inside it wins over a direct child
                // of the same name. Only the first element with the list tag is searched.
                if (const pugi::xml_node list = FirstChildElement(current, listTag)) found = MatchStep(list, step);
            }
            if (!found) found = MatchStep(current, step);
            current = found;
        }
        // Only this document is searched; a path that breaks off at some step gives nothing,
        // without asking the fall-back.
        return current ? MakeStorage(current) : nullptr;
    }

    void Bind(TXmlNodeHandle handle, TXMLDocument* document) override
    {
        const pugi::xml_node node = ToNode(handle);
        if (!node || document == nullptr) {
            Unbind();
            return;
        }
        // When rebinding within the same document, the Unbind below may give up the last other
        // reference; this one keeps the node alive until m_document takes it over.
        Ref<TXMLDocument> keep(document);
        std::string spec;
        if (node.type() == pugi::node_element) spec = FindAttribute(node, "_outstorage").value();
        // Opened before anything changes, so that a fall-back that raises leaves us as we were.
        Ref<IXMLStorageSlave> fallback;
        if (!spec.empty()) {
            // A document at depth 7 may still open one at depth 8, whose elements open no more.
            // Binding goes on without a fall-back in that case.
            if (document->fallbackDepth >= kMaxFallbackDepth) {
                LogError(kTag, "fall-back storages nested too deep, not opened: " + spec);
            } else {
                fallback = Query<IXMLStorageSlave>(OpenSpec(spec, document->fallbackDepth + 1));
            }
        }
        // Has to come before the assignments, since it clears the same members, and it takes this
        // storage off the old document's list.
        Unbind();
        m_document = std::move(keep);
        m_node = node;
        m_fallback = std::move(fallback);
        m_document->Register(this);
        ForgetCursors();
    }

    void Unbind() override
    {
        // The fall-back was opened by Bind for this storage alone; children handed out from it are
        // separate storages with their own reference to its document and stay bound.
        if (m_fallback) m_fallback->Unbind();
        m_fallback.Reset();
        // Deregistering comes before the release, because Reset may destroy the document.
        if (m_document) m_document->Deregister(this);
        m_document.Reset();
        // The node is a bare pointer into the document's memory and must not outlast our reference
        // to it.
        m_node = pugi::xml_node();
        ForgetCursors();
    }

    TXmlNodeHandle GetNode() override { return ToHandle(m_node); }

    // --- IHierStorageRoot ---

    bool New(std::string_view rootName) override
    {
        if (!IsXmlName(rootName)) {
            LogError(kTag, "not an element name: \"" + std::string(rootName) + "\"");
            return false;
        }
        Ref<TXMLDocument> document(new TXMLDocument());
        const pugi::xml_node root = document->document.append_child(std::string(rootName).c_str());
        // Bind takes its own reference before the local one ends. An earlier binding of this
        // storage is dropped only here, after the name has been accepted.
        Bind(ToHandle(root), document.Get());
        return true;
    }

    bool LoadFromFile(std::string_view path) override
    {
        std::unique_ptr<TStream> stream = OpenDataStream(path, true);
        std::optional<std::string> bytes;
        if (stream) bytes = ReadToEnd(*stream);
        if (!bytes) {
            LogError(kTag, "cannot read " + std::string(path));
            return false;
        }
        return BindParsed(*bytes, path);
    }

    bool LoadFromText(std::string_view text) override { return BindParsed(text, "XML text"); }

    bool LoadObject(IHierPersist* object) override
    {
        // Works from the document's root, even when this storage is bound to an element further
        // down.
        const Ref<IHierStorage> root = RootStorage();
        if (object == nullptr || !root) return false;
        object->Load(root.Get());
        return true;
    }

    bool SaveToFile(std::string_view path) override
    {
        const std::string dataPath = NormalizeDataPath(path);
        // Resources are part of the executable and cannot be written, so saving to one counts as
        // done.
        if (StartsWithText(dataPath, "res:")) return true;
        // Writes the whole document, not just the bound element. Failure is raised, so a return
        // from here is true.
        if (!WriteFileAtomically(dataPath, SaveToText())) throw TEngineError("cannot write storage file " + dataPath);
        return true;
    }

    std::string SaveToText() override
    {
        if (!m_document) return {};
        // Saved as UTF-8 whatever the source was encoded in; ParseText has already adjusted the
        // declaration of a converted text to match.
        std::ostringstream out;
        m_document->document.save(out, "", kFormat, pugi::encoding_utf8);
        return out.str();
    }

    bool SaveObject(IHierPersist* object) override
    {
        const Ref<IHierStorage> root = RootStorage();
        if (object == nullptr || !root) return false;
        object->Save(root.Get());
        return true;
    }

    // A new storage bound to the node of this storage's document.
    Ref<IHierStorage> MakeStorage(pugi::xml_node node)
    {
        if (!node) return nullptr;
        Ref<TXMLStorage> storage(new TXMLStorage());
        // Bind also opens the fall-back that the node itself names, so handing out a child can
        // read a file and raise TEngineError.
        storage->Bind(ToHandle(node), m_document.Get());
        return storage;
    }

    pugi::xml_node Node() const { return m_node; }

private:
    static void SetAttributeText(pugi::xml_attribute a, const TVariant& value)
    {
        const std::string text = WritableText(value);
        a.set_value(text.c_str());
    }

    static pugi::xml_node MatchStep(pugi::xml_node parent, std::string_view step)
    {
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            // The tag and the "name" attribute rank equally and document order decides: step "ok"
            // finds <item name="OK"/> when it stands before <ok/>.
            if (SameTextAscii(c.name(), step) || SameTextAscii(c.attribute("name").value(), step)) return c;
        }
        return {};
    }

    // Writers never reach the fall-back storage: its children are not ours to change.
    Ref<IHierStorage> OwnChildOrNew(std::string_view name)
    {
        // An existing child is reused; AddChild checks the name of a new one and gives nothing
        // when it is refused, in which case callers write nothing.
        if (const pugi::xml_node c = FirstChildElement(m_node, name)) return MakeStorage(c);
        return AddChild(name);
    }

    // For nodes below m_node only, as both callers ensure: were this storage inside the removed
    // subtree, the first step would unbind it and clear the m_document used afterwards.
    void RemoveNode(pugi::xml_node node)
    {
        // Has to run before remove_child, as it climbs from each bound node through its parents
        // and would otherwise read freed memory.
        m_document->UnbindSubtree(node);
        node.parent().remove_child(node);
        m_document->Changed();
    }

    std::uint64_t Generation() const { return m_document ? m_document->Generation() : 0; }

    // Needed at each change of binding: generations are counted per document, so another document
    // could have the same number and make an old node look current.
    void ForgetCursors()
    {
        m_childCursor = {};
        m_childCount = {};
        m_attributeCursor = {};
        m_attributeCount = {};
    }

    pugi::xml_node ChildAt(std::string_view name, int index)
    {
        if (index < 0) return {};
        const std::uint64_t generation = Generation();
        pugi::xml_node c;
        int at = 0;
        // Siblings are followed forwards only, so a cursor helps for its own index or a later one:
        // from index 4, asking for 5 takes one step, while asking for 3 starts over at the first
        // child.
        if (generation != 0 && m_childCursor.generation == generation && m_childCursor.name == name &&
            m_childCursor.index <= index) {
            c = m_childCursor.node;
            at = m_childCursor.index;
        } else {
            c = NextCounted(m_node.first_child(), name);
        }
        for (; c && at < index; ++at) c = NextCounted(c.next_sibling(), name);
        // A lookup that runs off the end leaves the old cursor in place, so probing one index too
        // far does not spoil the next lookup.
        if (c) m_childCursor = {generation, std::string(name), index, c};
        return c;
    }

    pugi::xml_attribute AttributeAt(int index)
    {
        if (index < 0) return {};
        const std::uint64_t generation = Generation();
        pugi::xml_attribute a;
        int at = 0;
        // Follows the same rule as ChildAt, without a name, since attributes are counted all
        // together.
        if (generation != 0 && m_attributeCursor.generation == generation && m_attributeCursor.index <= index) {
            a = m_attributeCursor.attribute;
            at = m_attributeCursor.index;
        } else {
            a = m_node.first_attribute();
        }
        for (; a && at < index; ++at) a = a.next_attribute();
        if (a) m_attributeCursor = {generation, index, a};
        return a;
    }

    Ref<IHierStorage> RootStorage()
    {
        if (!m_document) return nullptr;
        const pugi::xml_node root = m_document->document.document_element();
        // When already bound to the root, the object gets this storage itself, with its open
        // fall-back, instead of a second one that would open the file again.
        if (root == m_node) return Ref<IHierStorage>(this);
        return MakeStorage(root);
    }

    // Binds only once the text has parsed and has a root, so on a false result the earlier binding
    // is untouched.
    [[nodiscard]] bool BindParsed(std::string_view bytes, std::string_view source)
    {
        TParsedText parsed = ParseText(bytes);
        if (!parsed.document) {
            LogError(kTag, std::string(source) + " does not parse: " + parsed.error);
            return false;
        }
        // Stricter than ParseStorage, which accepts a text without elements and returns an unbound
        // storage.
        if (!parsed.HasRoot()) {
            LogError(kTag, std::string(source) + " holds no element");
            return false;
        }
        Bind(ToHandle(parsed.document->document.document_element()), parsed.document.Get());
        return true;
    }

    // Owning reference that keeps the memory behind m_node alive; both are set and cleared
    // together in Bind and Unbind.
    Ref<TXMLDocument> m_document;
    pugi::xml_node m_node;
    // Lives in a document of its own; set only when the bound element names a fall-back that was
    // opened.
    Ref<IXMLStorageSlave> m_fallback;

    // Where the last lookup by index ended and the last count, so that a walk over the children
    // or attributes by index costs one step each instead of a walk from the first every time.
    // Each is valid only for the document generation it was taken in (0: never).
    struct ChildCursor {
        std::uint64_t generation = 0;
        std::string name;
        int index = 0;
        pugi::xml_node node;
    };
    // Serves both children and attributes; for attributes the name stays empty.
    struct Count {
        std::uint64_t generation = 0;
        std::string name;
        int count = 0;
    };
    struct AttributeCursor {
        std::uint64_t generation = 0;
        int index = 0;
        pugi::xml_attribute attribute;
    };
    ChildCursor m_childCursor;
    Count m_childCount;
    AttributeCursor m_attributeCursor;
    Count m_attributeCount;
};

void TXMLDocument::UnbindSubtree(pugi::xml_node node)
{
    // Collected first because Unbind takes each storage off m_bound, which must not change while
    // it is being walked.
    std::vector<TXMLStorage*> inside;
    for (TXMLStorage* storage : m_bound) {
        // Climbs from the bound node towards the root; meeting the doomed node on the way means
        // the storage stands for it or for something below it.
        for (pugi::xml_node n = storage->Node(); n; n = n.parent()) {
            if (n == node) {
                inside.push_back(storage);
                break;
            }
        }
    }
    // NOTE: a storage may hold the last reference to this document; keep it alive meanwhile.
    Ref<TXMLDocument> keep(this);
    for (TXMLStorage* storage : inside) storage->Unbind();
}

namespace {

Ref<IHierStorage> ParseAtDepth(std::string_view text, int fallbackDepth)
{
    TParsedText parsed = ParseText(text, fallbackDepth);
    // The caller that takes the failure path says so; a line here would say it twice.
    if (!parsed.document) throw TEngineError("XML text does not parse: " + parsed.error);
    Ref<TXMLStorage> storage(new TXMLStorage());
    // Without a root the storage stays unbound and the parsed document is let go.
    if (parsed.HasRoot()) storage->Bind(ToHandle(parsed.document->document.document_element()), parsed.document.Get());
    return storage;
}

} // namespace

Ref<IHierStorage> ParseStorage(std::string_view text) { return ParseAtDepth(text, 0); }

Ref<IHierStorage> LoadStorageFile(std::string_view path)
{
    Ref<TXMLStorage> storage(new TXMLStorage());
    // The storage is dropped on failure, so callers get a bound storage or nothing.
    if (!storage->LoadFromFile(path)) return nullptr;
    return storage;
}

Ref<IHierStorageRoot> NewStorage(std::string_view rootName)
{
    Ref<TXMLStorage> storage(new TXMLStorage());
    if (!storage->New(rootName)) return nullptr;
    return storage;
}

namespace {

struct TStorageSpec {
    std::string file;
    std::string key;
};

std::optional<TStorageSpec> ReadSpec(std::string_view spec)
{
    std::optional<std::string> file = FindParam(spec, "file", '\\', '=');
    // A missing and an empty file name are treated alike: nothing is opened or written.
    if (!file || file->empty()) return std::nullopt;
    return TStorageSpec{std::move(*file), FindParam(spec, "cryptkey", '\\', '=').value_or(std::string())};
}

Ref<IHierStorage> OpenSpec(std::string_view spec, int fallbackDepth)
{
    const std::optional<TStorageSpec> parts = ReadSpec(spec);
    if (!parts) return nullptr;
    std::string text = ReadDataFile(parts->file);
    // Deciphering comes before any look at the encoding, the reverse of WriteStorageSpec, which
    // serializes first and enciphers the finished text.
    if (!parts->key.empty()) text = TCipher_Xtea(parts->key).Code(text, TCipher::kDecipher, TCipher::kHexFormat);
    try {
        return ParseAtDepth(text, fallbackDepth);
    } catch (const TEngineError& error) {
        // Raised again with the file's name, as the parser's message has only an offset; the key
        // is kept out of the message.
        throw TEngineError("storage file " + parts->file + ": " + error.what());
    }
}

} // namespace

// Depth 0 lets the opened document use the full chain of fall-backs itself.
Ref<IHierStorage> OpenStorageSpec(std::string_view spec) { return OpenSpec(spec, 0); }

void WriteStorageSpec(IHierStorage* storage, std::string_view spec)
{
    const std::optional<TStorageSpec> parts = ReadSpec(spec);
    if (!parts) return;
    const Ref<IHierStorageRoot> root = Query<IHierStorageRoot>(storage);
    if (!root) {
        LogError(kTag, "not an XML storage, not written to " + parts->file);
        return;
    }
    // Serialized and enciphered in full before any folder or file is touched. The whole document
    // is written, whichever element the storage is bound to.
    std::string text = root->SaveToText();
    if (!parts->key.empty()) text = TCipher_Xtea(parts->key).Code(text, TCipher::kEncipher, TCipher::kHexFormat);

    // The file is meant relative to the current folder (an absolute path stays as it is).
    const std::string file = ToDataPath(parts->file);
    const auto cut = file.rfind('\\');
    const std::string folder = cut == std::string::npos ? "" : file.substr(0, cut);
    // With the current folder \game, "save\slot.xml" gives the chain \game\save; "\data\a.xml"
    // gives \data. A file directly under the root leaves an empty chain, and no folder is made.
    const std::string chain = file.front() == '\\' ? folder : GetCurrentFolder() + "\\" + folder;
    // A chain that cannot be made is said where it is found, and the write below then fails.
    if (!chain.empty()) (void)CreateFolderChain(chain);
    if (!WriteFileAtomically(file, text)) throw TEngineError("cannot write storage file " + file);
}

namespace {

// Blocks decipher on their own, so under a wrong key (or of a file that was never enciphered)
// the first block is noise; a deciphered XML text starts with blanks or a byte-order mark and
// then "<" and a name, "?" or "!". A truncated file keeps its first block and fails the parse.
bool LooksDeciphered(std::string_view text)
{
    // Eight bytes are one XTEA block, the smallest piece that a wrong key garbles by itself.
    const std::string_view first = text.substr(0, 8);
    for (const char c : first) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters other than tab and line ends do not occur in XML text. Bytes from
        // 0x80 up pass, as the byte-order mark needs them.
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    if (StartsWithText(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t open = text.find_first_not_of(" \t\r\n");
    // The last test keeps the read of the next character inside the text when "<" is the final
    // byte.
    if (open == std::string_view::npos || text[open] != '<' || open + 1 >= text.size()) return false;
    const char next = text[open + 1];
    return next == '?' || next == '!' || next == '_' || next == ':' || (next >= 'A' && next <= 'Z') ||
           (next >= 'a' && next <= 'z');
}

} // namespace

TDataDocument ReadDataDocument(std::string_view path, std::string_view key)
{
    TDataDocument result;
    std::unique_ptr<TStream> stream = OpenDataStream(path, true);
    if (!stream) {
        result.missing = true;
        result.fault = "is missing or cannot be opened";
        return result;
    }
    const std::optional<std::string> bytes = ReadToEnd(*stream);
    if (!bytes) {
        result.fault = "cannot be read";
        return result;
    }
    // Reported on its own, since an empty text would otherwise be blamed on the key or on a
    // missing element.
    if (bytes->empty()) {
        result.fault = "is empty";
        return result;
    }
    std::string text = *bytes;
    if (!key.empty()) {
        text = TCipher_Xtea(key).Code(text, TCipher::kDecipher, TCipher::kHexFormat);
        // Asked before parsing, so that a wrong key is reported as such and not as an XML error at
        // some offset.
        if (!LooksDeciphered(text)) {
            result.fault = "does not decipher (not enciphered with the data key, or damaged)";
            return result;
        }
    }
    // ParseText would turn such bytes into an empty text and the fault would read "it holds no
    // element"; checking here names the real cause. Text in another declared encoding passes and
    // is converted by ParseText.
    if (DecodeXmlText(text).form == TDecodedXmlText::Form::Invalid) {
        result.fault = "is not XML: not well-formed UTF-8";
        return result;
    }
    TParsedText parsed = ParseText(text);
    if (!parsed.document) {
        result.fault = "is not XML: " + parsed.error;
        return result;
    }
    if (!parsed.HasRoot()) {
        result.fault = "is not XML: it holds no element";
        return result;
    }
    Ref<TXMLStorage> storage(new TXMLStorage());
    // Binding may open a fall-back named by the root element; one that does not parse raises
    // TEngineError here and does not end up in fault.
    storage->Bind(ToHandle(parsed.document->document.document_element()), parsed.document.Get());
    result.root = storage;
    return result;
}

std::string WideToAnsi(std::u16string_view wide) { return Utf16ToUtf8(wide); }

} // namespace glint
