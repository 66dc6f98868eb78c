#include "network_fixture.h"

#include "network/messages/update_message.h"

namespace Brask {

namespace {

class ErrorHandlerServiceTest : public NetworkFixture {
protected:
    void Raise(const Ref<ErrorInfo>& error) {
        m_services->GetProvider<IErrorHandlerService>()->HandleError(error);
        StepFrames(3);
    }
    void Raise(ErrorPriority priority, String text) { Raise(Make<GenericErrorInfo>(priority, text, nullptr, false)); }
    void RaiseFromServer(ExceptionType type, int code, std::vector<String> lines) {
        Raise(Make<WebsocketErrorInfo>(type, code, lines, nullptr));
    }
};

TEST_F(ErrorHandlerServiceTest, OnlyAHigherPriorityReplacesTheDialog) {
    Raise(ErrorPriority::FollowUp, "quiet");
    RaiseFromServer(ExceptionType::General, 1, {"for the log"});
    EXPECT_EQ(m_popups->Open.Count(), 0);
    EXPECT_EQ(Errors().size(), 1u);

    Raise(ErrorPriority::Rest, "first");
    Raise(ErrorPriority::Rest, "second");
    EXPECT_EQ(m_popups->Front().Message.Text, "first");
    Raise(ErrorPriority::Boot, std::string(601, 'x'));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, std::string(600, 'x') + "...");

    m_popups->Press(0);
    EXPECT_EQ(m_state->Restarts, 1);
    Raise(ErrorPriority::Tessel, "low");
    EXPECT_EQ(m_popups->Front().Message.Text, "low");
}

TEST_F(ErrorHandlerServiceTest, AClosedCapacityNoticeMutesNothing) {
    RaiseFromServer(ExceptionType::SystemCapacityNearing, 0, {"Sector"});
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_systemcapacitynearing_sector_title");
    m_popups->Press(0);
    EXPECT_EQ(m_state->Restarts, 0);

    RaiseFromServer(ExceptionType::IllegalFleetOperation, 0, {"A", "B"});
    EXPECT_EQ(m_popups->Front().Title.Text, "IllegalFleetOperation");
    EXPECT_EQ(m_popups->Front().Message.Text, "Error message received from the server:\n\nA\nB\n");
}

TEST_F(ErrorHandlerServiceTest, AnOrderIsHeardRefusedByTheServersErrorFramesOnly) {
    int refusals = 0;
    Subscriptions subscriptions;
    subscriptions.Add(m_services->GetProvider<IErrorHandlerService>()->OrderRefused, [&] { ++refusals; });
    const auto frame = Make<UpdateMessage>();
    Raise(Make<WebsocketErrorInfo>(ExceptionType::IllegalFleetOperation, 0, std::vector<String>{"No"}, frame));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(m_popups->Open.Count(), 1) << "the player still reads why";
    Raise(ErrorPriority::Rest, "a request that failed");
    RaiseFromServer(ExceptionType::IllegalFleetOperation, 0, {"without the server's update"});
    Raise(Make<WebsocketErrorInfo>(ExceptionType::General, 1, std::vector<String>{"for the log"}, frame));
    EXPECT_EQ(refusals, 1);
}

}  // namespace

}  // namespace Brask
