/*
 * Checks the texts made from tree nodes for copying: value, name, path and JSON. JSON documents
 * are loaded through a host that hands the loader its text as clipboard contents, and the fixture
 * then walks the links of the built store to keep one handle for each node of interest. Table
 * cases compare the copied text of one node exactly and load the JSON form again; the other tests
 * cover lists of nodes and a value of several megabytes.
 */
#include "tree/TNodeCopy.h"

#include "tree/TJSONLoader.h"
#include "tree/TJSONSaver.h"
#include "tree/TLoaderHost.h"
#include "tree/TNodeStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = TNodeCopy::TKind;

class TPasteHost : public TLoaderHost {
public:
    explicit TPasteHost(std::string text) : FText(std::move(text)) {}
    bool ClipboardText(std::string& text) override {
        text = FText;
        return true;
    }

private:
    std::string FText;
};

// Parsing is over once the loader is constructed, so on a failed parse this returns before
// BuildTree and leaves the store as it was. The host is declared first and so outlives the loader
// that holds its address.
bool Load(TNodeStore& store, const std::string& json) {
    TPasteHost host(json);
    TJSONLoader loader("", &host);
    if (!loader.Parsed()) {
        return false;
    }
    loader.BuildTree(&store);
    return true;
}

// Nodes by their jq-like place in the small fixture below.
struct TFixture {
    TNodeStore Store;
    TNodeId Items, First, Id, Title, Price, Flag, Nil, EmptyList, Element, Wide;
    TFixture() {
        // The id is above the signed 64-bit limit of 9223372036854775807, and a double would lose
        // its last digits. EXPECT is used because gtest's ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_TRUE(Load(Store, R"({"items":[{"id":12345678901234567890,"title":"Red \"pen\"\n",)"
                                R"("price":1.50,"ok":true,"none":null,"tags":[]},"ž"],)"
                                R"("wide":{"a":1,"":2}})"));
        // The handles follow the member order of the document above, so adding or moving a member
        // there shifts every handle taken after it.
        Items = Store.First();
        First = Store.FirstChild(Items);
        Id = Store.FirstChild(First);
        Title = Store.NextSibling(Id);
        Price = Store.NextSibling(Title);
        Flag = Store.NextSibling(Price);
        Nil = Store.NextSibling(Flag);
        EmptyList = Store.NextSibling(Nil);
        Element = Store.NextSibling(First);
        Wide = Store.NextSibling(Items);
    }
};

TEST(TNodeCopyTest, ValueAndNameTexts) {
    TFixture f;
    const struct {
        const char* what;
        TNodeId node;
        const char* value;
        const char* name;
    } cases[] = {
        {"a long number by its original text", f.Id, "12345678901234567890", "id"},
        {"a string unquoted, line break kept", f.Title, "Red \"pen\"\n", "title"},
        {"a number whose text gives its value back: its value text", f.Price, "1.5", "price"},
        {"a boolean as stored", f.Flag, "True", "ok"},
        {"null", f.Nil, "null", "none"},
        {"an empty array as stored", f.EmptyList, "null", "tags"},
        {"a node with children has no value", f.First, "", ""},
        {"an element has no name", f.Element, "ž", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TNodeCopy::Text(f.Store, c.node, K::Value), c.value);
        EXPECT_EQ(TNodeCopy::Text(f.Store, c.node, K::Name), c.name);
    }
}

TEST(TNodeCopyTest, AsJsonFromTheWriter) {
    TFixture f;
    const struct {
        const char* what;
        TNodeId node;
        const char* json;
    } cases[] = {
        {"a member becomes an object of one member", f.Title, R"({"title":"Red \"pen\"\n"})"},
        {"numbers keep their digits", f.Id, R"({"id":12345678901234567890})"},
        {"booleans in JSON's case", f.Flag, R"({"ok":true})"},
        {"an empty array on one line", f.EmptyList, R"({"tags":[]})"},
        {"an element stands alone", f.Element, R"("ž")"},
        {"a container with all below it, on one line", f.First,
         R"({"id":12345678901234567890,"title":"Red \"pen\"\n","price":1.5,"ok":true,)"
         R"("none":null,"tags": []})"},
        {"a top-level array", f.Items,
         R"({"items":[{"id":12345678901234567890,"title":"Red \"pen\"\n","price":1.5,)"
         R"("ok":true,"none":null,"tags": []},"ž"]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = TNodeCopy::Text(f.Store, c.node, K::JSON);
        // The comparison is exact down to blanks: the empty array is `"tags":[]` when copied alone
        // but `"tags": []` inside its parent.
        EXPECT_EQ(text, c.json);
        // Each text is a document of its own again (elements wrapped to be one).
        TNodeStore back;
        // Text not starting with a brace, here only the element "ž", is wrapped as {"x":"ž"}
        // before loading.
        EXPECT_TRUE(Load(back, text.front() == '{' ? text : "{\"x\":" + text + "}")) << text;
    }
}

TEST(TNodeCopyTest, SeveralNodesOneLineEach) {
    TFixture f;
    // No node has the id 999999. It adds no blank line, so four ids give three lines below.
    const std::vector<TNodeId> nodes{f.Id, f.Title, 999999, f.Flag};
    EXPECT_EQ(TNodeCopy::Text(f.Store, nodes, K::Name), "id\ntitle\nok");
    EXPECT_EQ(TNodeCopy::Text(f.Store, nodes, K::Path),
              ".items[0].id\n.items[0].title\n.items[0].ok");
    EXPECT_EQ(TNodeCopy::Text(f.Store, nodes, K::JSONPath),
              "$.items[0].id\n$.items[0].title\n$.items[0].ok");
    EXPECT_EQ(TNodeCopy::Text(f.Store, nodes, K::JSON),
              "{\"id\":12345678901234567890}\n{\"title\":\"Red \\\"pen\\\"\\n\"}\n{\"ok\":true}");
    EXPECT_EQ(TNodeCopy::Text(f.Store, std::vector<TNodeId>{}, K::Value), "");
}

TEST(TNodeCopyTest, HugeValueCopiedWhole) {
    TNodeStore store;
    // 8 << 20 is 8388608 bytes.
    const std::string big(8 << 20, 'x');
    store.AppendChild(TNodeStore::kRoot, TNodeData{"big", big, 2, 1});
    EXPECT_EQ(TNodeCopy::Text(store, store.First(), K::Value).size(), big.size());
    // The ten extra characters are two braces, the quoted name "big" with five, the colon and the
    // two quotes around the value; x needs no escaping.
    EXPECT_EQ(TNodeCopy::Text(store, store.First(), K::JSON).size(), big.size() + 10);
}

} // namespace
