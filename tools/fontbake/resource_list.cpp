/*
 * Turns TXmlElement trees into the XML text of a resource list through pugixml. ResourceElement,
 * Set and Add build the trees, and ResourceListXml copies them into one document with the
 * recursive Append before saving it to a string.
 */
#include "tools/fontbake/resource_list.h"

#include <pugixml.hpp>

#include <sstream>

namespace glint::assets {

namespace {

void Append(pugi::xml_node parent, const TXmlElement& element)
{
    pugi::xml_node node = parent.append_child(element.tag.c_str());
    for (const auto& [name, value] : element.attributes) node.append_attribute(name.c_str()) = value.c_str();
    for (const TXmlElement& child : element.children) Append(node, child);
}

} // namespace

// Appends without looking for an equal name, so setting a name twice yields two attributes.
TXmlElement& TXmlElement::Set(std::string name, std::string value)
{
    attributes.emplace_back(std::move(name), std::move(value));
    return *this;
}

// Returns the stored child, not the parent as Set does; a later Add to the same parent may
// reallocate children and leave the reference dangling.
TXmlElement& TXmlElement::Add(TXmlElement child)
{
    children.push_back(std::move(child));
    return children.back();
}

TXmlElement ResourceElement(const std::string& name, const std::string& type, const std::string& file)
{
    TXmlElement e{.tag = "resource", .attributes = {}, .children = {}};
    e.Set("name", name).Set("type", type);
    if (!file.empty()) e.Set("file", file);
    return e;
}

std::string ResourceListXml(const std::vector<TXmlElement>& resources)
{
    pugi::xml_document doc;
    // The declaration must be appended before the root to come first in the output.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node content = doc.append_child("resources").append_child("content");
    for (const TXmlElement& r : resources) Append(content, r);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

} // namespace glint::assets
