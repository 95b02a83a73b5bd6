// The resource list files that the asset tools write beside their assets: a root "resources"
// with one "content" child holding a "resource" element per asset, as the engine's resource
// loader reads them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace glint::assets {

// A plain element tree, so that the tools describe their resources without the XML library.
struct TXmlElement {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes; // written in this order
    std::vector<TXmlElement> children;

    TXmlElement& Set(std::string name, std::string value);
    TXmlElement& Add(TXmlElement child);
};

// A "resource" element with the attributes every kind has.
TXmlElement ResourceElement(const std::string& name, const std::string& type, const std::string& file);

// The complete UTF-8 text of a resource list holding the given "resource" elements, indented
// with two spaces; the same input always gives the same bytes.
std::string ResourceListXml(const std::vector<TXmlElement>& resources);

} // namespace glint::assets
