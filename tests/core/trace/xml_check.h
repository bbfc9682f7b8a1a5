// Reads trace text back with a strict XML parser.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace trace_test {

struct XmlNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;

  // The attribute's value; empty when it is missing (see HasAttribute).
  std::string Attribute(const std::string& key) const;
  bool HasAttribute(const std::string& key) const;
  std::vector<const XmlNode*> ChildrenNamed(const std::string& childName) const;
};

struct XmlParse {
  bool wellFormed = false;
  std::string error;
  XmlNode root;
  // Processing instructions before the root element: name and content.
  std::vector<std::pair<std::string, std::string>> instructions;
};

XmlParse ParseXml(const std::string& text);

}  // namespace trace_test
