// A repeated-capability declaration: the items a node creates for it.
#pragma once

class CNode;

struct CRepCapInfo {
  // Class name of the items, for example "VarndelTolboOutputPhase".
  const char* className;
  // Creates one new item (a COM object with no reference taken yet), or
  // returns null when it cannot.
  CNode* (*createItem)();
  // Physical names of the items in order, ended by an empty string.
  const char* const* physicalNames;
};
