#include "wbforms/formfile/ClassReference.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "support/PackageTables.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/host/Forms.h"

namespace wb {
namespace {

const TPropertyReference* Row(const TClassReference& reference, const std::string& name) {
    for (const TPropertyReference& row : reference.Properties)
        if (row.Name == name) return &row;
    return nullptr;
}

// What the writer writes of a new component of Class on one line each, "Name = Value".
std::map<std::string, std::string> WrittenValues(const TPublishedClass& Class) {
    TForm form;
    form.SetName("F");
    TComponent* component = Class.Factory()(&form);
    component->SetName("C");
    if (auto* control = dynamic_cast<TControl*>(component)) {
        if (Class.Name() != "TWbImageMap") control->SetParent(&form);
    }
    std::istringstream lines(WriteForm(form));
    std::map<std::string, std::string> values;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  object C: ")) inside = true;
        const size_t equals = line.find(" = ");
        if (inside && line.starts_with("    ") && equals != std::string::npos &&
            line.find(".Strings") == std::string::npos)
            values[line.substr(4, equals - 4)] = line.substr(equals + 3);
    }
    return values;
}

// The default the reference gives is what the writer writes of a new component, for every
// property of every class a form file can hold; a property the writer leaves out at its
// default is marked so, and its declared default is a new component's value.
TEST(ClassReference, DefaultsAreWhatANewComponentWrites) {
    for (const std::string& name : test::kExpectedPublishedClasses) {
        const TPublishedClass* Class = FindPublishedClass(name);
        // The form is written as the root, not nested.
        if (Class->Factory() == nullptr || name == "TForm") continue;
        SCOPED_TRACE(name);
        const TClassReference reference = ClassReference(*Class);
        const std::map<std::string, std::string> written = WrittenValues(*Class);
        for (const TPropertyReference& row : reference.Properties) {
            SCOPED_TRACE(row.Name);
            EXPECT_FALSE(row.Help.empty());
            const auto found = written.find(row.Name);
            if (row.OnlyWhenChanged || row.Type == "lines" || row.Type == "event handler" ||
                row.Default.empty()) {
                EXPECT_EQ(found, written.end());
                continue;
            }
            ASSERT_NE(found, written.end());
            EXPECT_EQ(row.Default, found->second);
        }
    }
}

TEST(ClassReference, GivesTypesDefaultsAndOwnedObjectsDotted) {
    const struct {
        const char* className;
        const char* property;
        const char* type;
        const char* defaultValue;
        bool onlyWhenChanged;
    } cases[] = {
        {"TWbTextInputField", "Size", "integer 0 to 65535", "15", false},
        {"TWbTextInputField", "Value", "string", "''", false},
        {"TWbTextInputField", "PassWord", "True or False", "False", false},
        {"TWbTextInputField", "OnBeforePut", "event handler", "none", false},
        {"TWbInputForm", "Method", "Post or Get", "Post", false},
        {"TWbInputForm", "EncType", "UrlEncoded or MultipartFormData", "UrlEncoded", true},
        {"TWbInputForm", "CellWidths", "True or False", "False", true},
        {"TWbPage", "Charset", "string", "''", true},
        {"TWbPage", "LinkColor", "colour", "clBlack", false},
        {"TWbText", "Align", "taCenter, taLeft, taRight or taNone", "taLeft", false},
        {"TWbText", "Font", "TWbFont", "", false},
        {"TWbText", "Font.Size", "integer", "2", false},
        {"TWbText", "Font.PrimaryFont", "string", "'ARIAL'", false},
        {"TWbText", "Text", "lines", "()", false},
        {"TWbListBox", "OptionValues", "lines", "()", false},
        {"TWbJavaApplet", "BackGroundColor", "colour", "clSilver", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.property);
        const TClassReference reference = ClassReference(*FindPublishedClass(c.className));
        const TPropertyReference* row = Row(reference, c.property);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Type, c.type);
        EXPECT_EQ(row->Default, c.defaultValue);
        EXPECT_EQ(row->OnlyWhenChanged, c.onlyWhenChanged);
    }
}

// In the order a form file writes them: the base class's first, a redeclared property in its
// first place, an owned object's properties right after it.
TEST(ClassReference, ListsPropertiesInFormFileOrder) {
    const TClassReference reference = ClassReference(*FindPublishedClass("twbcheckbox"));
    EXPECT_EQ(reference.Name, "TWbCheckBox");
    EXPECT_EQ(reference.BaseName, "TWbCustomInputComponent");
    EXPECT_TRUE(reference.Creatable);
    EXPECT_FALSE(reference.Summary.empty());
    std::string names;
    for (const TPropertyReference& row : reference.Properties) names += row.Name + " ";
    EXPECT_EQ(names,
              "Left Top Width Height OnBeforePut OnAfterPut BackGroundColor HTMLBefore HTMLAfter "
              "HTMLInside FieldName Checked Value ");
}

// A class no form file can create lends its properties: they are listed without defaults.
TEST(ClassReference, AnAbstractClassHasNoDefaults) {
    const TClassReference reference = ClassReference(*FindPublishedClass("TWbCustomText"));
    EXPECT_FALSE(reference.Creatable);
    ASSERT_NE(Row(reference, "Font.Bold"), nullptr);
    for (const TPropertyReference& row : reference.Properties) EXPECT_EQ(row.Default, "") << row.Name;
}

}  // namespace
}  // namespace wb
