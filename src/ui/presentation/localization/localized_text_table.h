#pragma once

#include "services/game/expressions/loc_expression_parser.h"
#include "ui/presentation/localization/binary_loc_file_serializer.h"

namespace Brask {

/// The loaded texts of a language. Those with embedded expressions are parsed once, when they are added.
class LocalizedTextTable {
public:
    /// A text replaces whatever its id had.
    void AddTable(const TextsById& table);
    /// Keeps the longer text of each id, for checking layouts. It looks for no expressions.
    void AddLongestStrings(const TextsById& table);
    void Clear();

    /// The id itself when it has no text. The parameters are for expressions only: "{0}" holes stay open.
    String Translate(std::string_view id, const Values& parameters = {}) const;
    /// The texts without expressions.
    const TextsById& TextTable() const { return m_textTable; }
    bool IsEmpty() const { return m_textTable.IsEmpty() && m_expressionTable.IsEmpty(); }

private:
    Ref<LocExpressionParser> m_parser = Make<LocExpressionParser>();
    TextsById m_textTable;
    Map<String, Ref<IExpression>> m_expressionTable;
};

/// The texts of the translators' comma-separated sheet, for tools. There are none where the sheet is missing.
namespace EditorLocalization {

std::optional<String> TryGetString(std::string_view key);
/// After a line of titles, each line holds an id and its text. Quotes protect commas, and stay in the text.
TextsById ParseSheet(std::string_view sheet);

}  // namespace EditorLocalization
}  // namespace Brask
