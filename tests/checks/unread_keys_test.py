#!/usr/bin/env python3
"""The finder of keys that no test reads lists a planted key that content binds (a widget, or a definition's text) and
no test names, and leaves off one that nothing binds; one that a test names (in a text it formats too) in a file that
knows its class, or in a key beside a model of the key's own file or a model made as one of its class; one whose
accessor a test calls, by its name or one that returns its value; and one that a test reaches through its widget's path
or the widget that its binder shows. A name that two classes publish is read only for the class whose test names it, a
test that does not reach the screens reads nothing, a path that reaches another widget of the same name reads nothing,
and a key that may stay unread fails once a test reads it."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

FINDER = Path(__file__).resolve().parents[2] / "tools" / "checks" / "unread_keys.py"

SOURCE = """namespace Brask {
class PlantedCardModel final : public NamedModelCollection {
public:
    bool PlantedDone() const { return m_reached->AsBool(); }
};
class PlantedOtherCardModel final : public NamedModelCollection {};
PlantedCardModel::PlantedCardModel(String name) : NamedModelCollection(std::move(name)) {
    m_unread = Add<IntModel>("PlantedUnread", 0);
    m_unbound = Add<BoolModel>("PlantedUnbound", false);
    m_getter = Add<BoolModel>("PlantedGetter", false);
    m_reached = Add<BoolModel>("PlantedReached", false);
    m_formatted = Add<StringModel>("PlantedFormatted");
    AddModel(StringModel::Create("PlantedSubject", "txt_planted_won"));
    m_named = Add<LongModel>("PlantedNamed", 0);
    m_shared = Add<BoolModel>("PlantedShared", false);
    AddModel(StringModel::Create("PlantedLabelText", ""));
    AddModel(ProxyModel::Create("PlantedBadgeShown", m_shared));
    if (const auto service =
            PlantedService::Find(services)) {
        m_common = Add<StringModel>("PlantedCommonLabel");
    }
}

PlantedOtherCardModel::PlantedOtherCardModel(String name) : NamedModelCollection(std::move(name)) {
    m_shared = Add<BoolModel>("PlantedShared", false);
}
Ref<NamedModelCollection> PlantedSummaryBuilder::Build() {
    auto block = Make<NamedModelCollection>("PlantedBlock");
    block->Add<IntModel>("PlantedScore", 1);
    block->Add<IntModel>("PlantedRank", 1);
    return block;
}
void PlantedOtherHolder::Build() {
    AddModel(Make<PlantedOtherBlockModel>(services, "PlantedOtherBlock"));
}
}
"""
# Another file that publishes a key of the same name.
OTHER_SOURCE = """namespace Brask {
void PlantedOtherBlockModel::Build() {
    m_score = Add<IntModel>("PlantedScore", 2);
    m_rank = Add<IntModel>("PlantedRank", 2);
}
}
"""
# A definition whose text binds a parameter.
DEFINITION = """MailLayout:
  planted_layout:
    subject: {key: txt_planted, bound_parameters: [PlantedCard.PlantedSubject]}
"""
CONTENT = """scene: PlantedPanel
objects:
  - name: PlantedPanel
    children:
      - name: PlantedCard
        children:
          - name: PlantedBadgeSwitch
            VisibilityBinder: {DataKey: PlantedCard.PlantedBadgeShown, Target: "@PlantedBadge"}
          - {name: PlantedCount, LabelBinder: {DataKey: PlantedCard.PlantedUnread}}
          - {name: PlantedNamedCount, LabelBinder: {DataKey: PlantedCard.PlantedNamed}}
          - {name: PlantedSharedFlag, VisibilityBinder: {DataKey: PlantedCard.PlantedShared, Target: "@."}}
          - {name: PlantedOtherSharedFlag, VisibilityBinder: {DataKey: PlantedOther.PlantedShared, Target: "@."}}
          - {name: PlantedLabel, LabelBinder: {DataKey: PlantedCard.PlantedLabelText}}
          - {name: Label, LabelBinder: {DataKey: PlantedCard.PlantedCommonLabel}}
          - {name: PlantedBadge}
          - {name: PlantedGetterFlag, VisibilityBinder: {DataKey: PlantedCard.PlantedGetter, Target: "@."}}
          - {name: PlantedReachedFlag, VisibilityBinder: {DataKey: PlantedCard.PlantedReached, Target: "@."}}
          - {name: PlantedFormattedText, LabelBinder: {DataKey: PlantedCard.PlantedFormatted}}
          - {name: PlantedScoreText, LabelBinder: {DataKey: PlantedCard.PlantedBlock.PlantedScore}}
          - {name: PlantedOtherScoreText, LabelBinder: {DataKey: PlantedOther.PlantedScore}}
          - {name: PlantedOtherRankText, LabelBinder: {DataKey: PlantedOther.PlantedOtherBlock.PlantedRank}}
"""
TEST = """TEST(PlantedCard, Reads) {
    EXPECT_EQ(card->TryGetModel<LongModel>("PlantedNamed")->Get(), 3);
    EXPECT_TRUE(Bool(*card, "PlantedShared"));
    EXPECT_EQ(Text("PlantedPanel/PlantedCard/PlantedLabel"), "shown");
    EXPECT_TRUE(CanSee("PlantedBadge"));
    EXPECT_EQ(Text("OtherPanel/Card/Label"), "elsewhere");
    EXPECT_TRUE(Make<PlantedCardModel>("Card")->PlantedGetter());
    EXPECT_TRUE(card->PlantedDone());
    EXPECT_EQ(Text(Format("PlantedCard.{0}.PlantedFormatted", "Side")), "");
    EXPECT_EQ(Int(*card, "PlantedBlock.PlantedScore"), 1);
    EXPECT_EQ(Int(*holder, "PlantedOtherBlock.PlantedRank"), 2);
}
"""


# A test of the server, which names a text of its own that a key shares.
SERVER_TEST = """TEST(PlantedServer, Answers) {
    EXPECT_EQ(Answer("PlantedUnread"), "{}");
}
"""


class UnreadKeysTest(unittest.TestCase):
    def run_finder(self, test=TEST):
        with tempfile.TemporaryDirectory() as folder:
            files = {"planted_card_model.cpp": SOURCE, "planted_other_builder.cpp": OTHER_SOURCE,
                     "planted.yaml": CONTENT, "planted_definitions.yaml": DEFINITION, "planted_test.cpp": test,
                     "planted_server_test.cpp": SERVER_TEST}
            for name, text in files.items():
                (Path(folder) / name).write_text(text)
            result = subprocess.run([sys.executable, str(FINDER), "--extra-source", f"{folder}/planted_card_model.cpp",
                                     "--extra-source", f"{folder}/planted_other_builder.cpp",
                                     "--extra-content", f"{folder}/planted.yaml",
                                     "--extra-content", f"{folder}/planted_definitions.yaml",
                                     "--extra-test", f"{folder}/planted_test.cpp",
                                     "--extra-test", f"{folder}/planted_server_test.cpp",
                                     "--output", f"{folder}/unread-keys.txt"],
                                    capture_output=True, text=True, check=False)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            listed = (Path(folder) / "unread-keys.txt").read_text().splitlines()
            self.assertEqual(listed, result.stdout.splitlines()[:-1])
        return [line.split(" ", 1)[1] for line in listed if "Planted" in line]

    def test_lists_each_bound_key_that_no_test_reads_by_name_or_widget(self):
        self.assertEqual(self.run_finder(), ["PlantedCardModel: PlantedUnread", "PlantedCardModel: PlantedSubject",
                                             "PlantedCardModel: PlantedCommonLabel",
                                             "PlantedOtherCardModel: PlantedShared",
                                             "PlantedSummaryBuilder: PlantedRank",
                                             "PlantedOtherBlockModel: PlantedScore"])

    def test_a_key_that_may_stay_unread_and_that_a_test_reads_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            (Path(folder) / "reads_test.cpp").write_text(
                'TEST(Socket, Retries) { EXPECT_EQ(socket->TryGetModel<IntModel>("RetryCount")->Get(), 0); }\n')
            result = subprocess.run([sys.executable, str(FINDER), "--extra-test", f"{folder}/reads_test.cpp"],
                                    capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("SocketStatusDataModel: RetryCount is read by a test now", result.stdout)

    def test_a_test_that_no_longer_reads_a_key_puts_it_on_the_list(self):
        listed = self.run_finder(test="TEST(PlantedCard, ReadsNothing) {}\n")
        self.assertEqual(len(listed), 16)
        self.assertNotIn("PlantedCardModel: PlantedUnbound", listed)


if __name__ == "__main__":
    unittest.main()
