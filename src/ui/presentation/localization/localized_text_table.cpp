/*
 * Holds a language's texts in two maps, one for plain texts and one for parsed expressions, with
 * an id in at most one of them. Adding a text decides its map, and `Translate` returns a plain
 * text as it is or evaluates the expression with the caller's parameters. The translators' sheet
 * is separate and never enters these maps.
 */
#include "ui/presentation/localization/localized_text_table.h"

#include "core/global.h"

namespace Brask {
namespace {

/// Splits at each comma that has an even number of quotes after it.
std::vector<String> SplitSheetLine(std::string_view line) {
    std::vector<String> fields{""};
    // In `a,"b,c"` the first comma has two quotes after it and splits; the second has one and
    // stays in its field.
    auto quotesLeft = std::ranges::count(line, '"');
    for (char character : line) {
        if (character == '"') --quotesLeft;
        if (character == ',' && quotesLeft % 2 == 0) {
            fields.emplace_back("");
        } else {
            fields.back() += character;
        }
    }
    return fields;
}

// The file is read once, when this object is made, so later edits to it are not picked up.
struct EditorSheet {
    static constexpr const char* FilePath = "../Tools/Localization/Main_strings.csv";

    TextsById KeysToText = FileExists(FilePath) ? EditorLocalization::ParseSheet(ReadTextFile(FilePath)) : TextsById();
};

}  // namespace

void LocalizedTextTable::AddTable(const TextsById& table) {
    for (const auto& [id, text] : table) {
        if (auto expression = m_parser->TryParseLocString(text)) {
            // `Translate` looks at plain texts first, so an old one left here would hide the new
            // expression.
            m_textTable.Remove(id);
            m_expressionTable.Set(id, std::move(expression));
        } else {
            m_expressionTable.Remove(id);
            m_textTable.Set(id, text);
        }
    }
}

void LocalizedTextTable::AddLongestStrings(const TextsById& table) {
    for (const auto& [id, text] : table) {
        const String* known = m_textTable.Find(id);
        // On equal length the known text stays. An id that has an expression is left alone.
        const bool takes = known ? CharacterCount(text) > CharacterCount(*known) : !m_expressionTable.Contains(id);
        if (takes) m_textTable.Set(id, text);
    }
}

void LocalizedTextTable::Clear() {
    m_textTable.Clear();
    m_expressionTable.Clear();
}

String LocalizedTextTable::Translate(std::string_view id, const Values& parameters) const {
    if (id.empty()) return "";
    if (const String* text = m_textTable.Find(id)) return *text;
    auto expression = m_expressionTable.GetOrDefault(id);
    return expression ? expression->Evaluate(ExpressionContext(id, parameters)).AsString() : String(id);
}

std::optional<String> EditorLocalization::TryGetString(std::string_view key) {
    const String* text = Global<EditorSheet>::Get().KeysToText.Find(key);
    return text ? std::optional(*text) : std::nullopt;
}

TextsById EditorLocalization::ParseSheet(std::string_view sheet) {
    TextsById texts;
    const std::vector<String> lines = Split(sheet, "\n");
    for (size_t i = 1; i < lines.size(); ++i) {
        // Files with Windows line ends leave a carriage return at the end of each line.
        const auto fields = SplitSheetLine(TrimEnd(lines[i], "\r"));
        // Lines without a second field or with an empty id are skipped; for a repeated id the last
        // line wins.
        if (fields.size() >= 2 && !fields[0].IsNullOrEmpty()) texts.Set(fields[0], fields[1]);
    }
    return texts;
}

}  // namespace Brask
