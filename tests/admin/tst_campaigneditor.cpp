#include <QtTest>
#include "testsupport.h"
class TestCampaignEditor : public QObject { Q_OBJECT };
TW_TEST_MAIN_GUI(TestCampaignEditor)
#include "tst_campaigneditor.moc"
