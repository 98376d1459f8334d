#include "platform/lang.h"
#include <QApplication>

#include <gtest/gtest.h>

namespace {
// The interface language is the process's: every test begins in English, as it does when run
// on its own, whatever language the test before it left.
class EnglishFirst : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Lang::setZh(false); }
};
}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EnglishFirst);
    return RUN_ALL_TESTS();
}
