/*
 * Turns trace text into plain XmlNode values with libxml2, so that tests need not handle the
 * library's tree. ParseXml gathers the parser's messages, copies instructions and the root element
 * through Convert, and frees the document before it returns.
 */
#include "tests/core/trace/xml_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace trace_test {

namespace {

std::string Text(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

XmlNode Convert(const xmlNode* element) {
  XmlNode node;
  node.name = Text(element->name);
  for (const xmlAttr* a = element->properties; a; a = a->next) {
    // The library allocates this string, hence the xmlFree below; it can be null for an empty
    // value, which Text turns into an empty string.
    xmlChar* value = xmlNodeListGetString(element->doc, a->children, 1);
    node.attributes.emplace_back(Text(a->name), Text(value));
    xmlFree(value);
  }
  for (const xmlNode* c = element->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) node.children.push_back(Convert(c));
  return node;
}

}  // namespace

std::string XmlNode::Attribute(const std::string& key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return v;
  return {};
}

bool XmlNode::HasAttribute(const std::string& key) const {
  for (const auto& a : attributes)
    if (a.first == key) return true;
  return false;
}

std::vector<const XmlNode*> XmlNode::ChildrenNamed(const std::string& childName) const {
  std::vector<const XmlNode*> found;
  // The pointers lead into this node's own children and hold only while the node lives and that
  // vector is unchanged.
  for (const auto& c : children)
    if (c.name == childName) found.push_back(&c);
  return found;
}

XmlParse ParseXml(const std::string& text) {
  XmlParse result;
  // The error record's constness differs between library versions.
  const xmlStructuredErrorFunc collect = [](void* context, auto error) {
    if (error && error->message) *static_cast<std::string*>(context) += error->message;
  };
  xmlSetStructuredErrorFunc(&result.error, collect);
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "trace.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  // The handler holds the address of the local result, so it must not stay installed after this
  // call.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc) return result;
  // The parser can return a tree and still have reported something; any message counts as a
  // failure.
  result.wellFormed = result.error.empty();
  for (const xmlNode* n = doc->children; n; n = n->next) {
    if (n->type == XML_PI_NODE) result.instructions.emplace_back(Text(n->name), Text(n->content));
    if (n->type == XML_ELEMENT_NODE) result.root = Convert(n);
  }
  xmlFreeDoc(doc);
  return result;
}

}  // namespace trace_test
