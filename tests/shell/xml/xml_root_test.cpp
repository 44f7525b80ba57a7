/*
 * Checks XML documents as scripts read them, from a file and from a string, and the node handles
 * that may outlive their document. A handle points into its root's document; when the root goes or
 * parses anew, the handle stays a valid object but answers nil, null or an empty table. The last
 * test works in C++, where handle ids and the order of releases can be controlled.
 */
#include "shell/xml/xml_root.h"

#include "foundation/object/autorelease_pool.h"
#include "foundation/object/ref.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

// The `other` element and the comment between the items would show up in the results if `GetNodes`
// ignored the tag or `GetChildTagList` listed more than elements.
constexpr const char* kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<list name="bag" size="3">
  <item id="1"/><other/><item id="2"/>
  <!-- note -->
  <item id="3"><b/>tail text</item>
</list>)";

// A failed read gives a root, not nil, whose queries answer nil; that differs from a good document
// without a declaration, whose version and encoding are ''.
TEST_F(LuaTest, ScriptsReadXmlDocuments) {
    TempDirectory directory;
    lua_pushstring(L, directory.write("bag.xml", kDocument).c_str());
    lua_setglobal(L, "path");
    run(R"(
        local util = BaseSysUtil:new()
        local root = util:ReadXmlFile(path)
        assert(root:IsParseSuccess() and root:GetVersion() == '1.0' and root:GetEncoding() == 'UTF-8')
        local list = root:GetRootNode()
        assert(tolua.type(list) == 'XmlNode' and list:GetAttribute('name') == 'bag' and list:GetAttribute('x') == nil)
        local attributes = list:GetAllAttribute()
        assert(attributes.name == 'bag' and attributes.size == '3')
        assert(table.concat(list:GetChildTagList(), ' ') == 'item other item item')
        local items = list:GetNodes('item')
        assert(#items == 3 and items[1]:GetAttribute('id') == '1' and items[3]:GetAttribute('id') == '3')
        -- The text of the first text child, even behind an element.
        assert(items[3]:GetText() == 'tail text' and items[1]:GetText() == nil)
        assert(list:GetSingleNode('other') ~= nil and list:GetSingleNode('Other') == nil)
        assert(#list:GetNodes('none') == 0)
        util:delete()

        local plain = XmlRoot:new_local('<a>1</a>', true)
        assert(plain:IsParseSuccess() and plain:GetVersion() == '' and plain:GetEncoding() == '')
        assert(plain:GetRootNode():GetText() == '1')
        assert(plain:ParseXmlStr('<b><c/></b>') and plain:GetRootNode():GetSingleNode('c') ~= nil)

        for _, broken in ipairs({ XmlRoot('<a><b></a>', true), BaseSysUtil:new_local():ReadXmlFile(path .. '.none') }) do
            assert(not broken:IsParseSuccess() and broken:GetVersion() == nil and broken:GetRootNode() == nil)
        end
    )");
}

// `node` and `child` are globals and survive, while the root loses its last Lua reference and is
// collected.
TEST_F(LuaTest, AnXmlHandleOutlivingItsRootAnswersNothing) {
    run(R"(
        local root = XmlRoot:new('<a x="1">t<b/></a>', true)
        node = root:GetRootNode()
        child = node:GetSingleNode('b')
        root = nil
        collectgarbage()
        collectgarbage()
        assert(node:GetText() == nil and node:GetAttribute('x') == nil and node:GetSingleNode('b') == nil)
        assert(next(node:GetAllAttribute()) == nil and #node:GetNodes('b') == 0 and #node:GetChildTagList() == 0)
    )");
    // Called with a dot, the first argument stands where the node belongs; a wrong type must raise
    // an error that names the method.
    EXPECT_THAT(errorOf("XmlNode.GetNodes(5, 'b')"), HasSubstr("GetNodes"));
    EXPECT_THAT(errorOf("XmlNode.GetChildTagList(nil)"), HasSubstr("GetChildTagList"));
}

// Handle ids count from 0 within a root, and asking twice for the same node gives two handles.
TEST(XmlRoot, EveryQueryMakesAHandleOfItsOwn) {
    // A pool of its own takes what the queries autorelease, so the pop at the end releases it
    // within this test.
    CCPoolManager::sharedPoolManager()->push();
    Ref<XmlRoot> root = Ref<XmlRoot>::adopt(new XmlRoot("<a><b/></a>", true));
    Ref<XmlNode> first = root->GetRootNode();
    Ref<XmlNode> second = root->GetRootNode();
    EXPECT_EQ(first->GetHandleId(), 0);
    EXPECT_EQ(second->GetHandleId(), 1);
    EXPECT_NE(first->GetSingleNode("b"), nullptr);
    // A second parse detaches the handles into the first document.
    root->ParseXmlStr("<c/>");
    EXPECT_EQ(first->GetSingleNode("b"), nullptr);
    first = nullptr;
    root = nullptr;
    // The handle is asked once more after the test has let go of the root, so the answer must not
    // depend on it.
    EXPECT_EQ(second->GetText(), nullptr);
    second = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace quellix
