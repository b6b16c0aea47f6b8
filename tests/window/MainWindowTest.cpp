// The main window as the user first sees it: every control, its place, its text,
// the keyboard order, the resize rules, the status bar and the close paths.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <utility>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "tests/support/window/FakeServices.h"
#include "synthesis/VoiceChoiceLists.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/StatusPanel.h"
#include "ui/Unit1.h"
#include "ui/WindowPlacement.h"

namespace quillora {

namespace {

// Width or height -1: the parent's client width (aligned controls).
struct Component {
  // Looked up by objectName with findChild; kind is matched with QObject::inherits, and parent is
  // matched against the objectName of the widget's direct parent.
  const char* name;
  const char* kind;
  const char* parent;
  // Position and size relative to the parent. When the parent is a QGroupBox, margins of (2, 15,
  // 2, 2) are first removed from its rect. A width of -1 then gives the group's width minus 4, and
  // a height of -1 runs from y down to the bottom of that client area.
  int x, y, width, height;
  // The value TextOf must return. An empty QString fits a group with no title or a plain QWidget
  // such as MediaPlayer1.
  QString text;
  // Compared with isHidden, so this checks the widget's own hidden flag, not whether the page
  // holding it is shown.
  bool hidden;
};

// The blanks in the Label rows fall where the combo box at x 48 stands over the same label row;
// Blanks(21) is 21 spaces.
QString Blanks(int count) { return QString(count, QLatin1Char(' ')); }

// Compared exactly with Memo3's plain text, line breaks and the empty third line included.
const QString kMemo3Text = QStringLiteral(
    "注意事项\n"
    "请严格按照文档里描述的参数进行开发。请注意以下几个问题：\n"
    "\n"
    "合成文本长度必须小于512个中文字或者英文数字。如果本文长度较长，请自行按照标点切割，可以采用多次请求的方\n"
    "式。\n"
    "过长的文本将需要更多的请求耗时。如果对时间敏感，请请自行按照标点切割，可以采用多次请求的方式。\n"
    "语音合成 rest api初次申请默认请求数配额 200000次/天，如果默认配额不能满足需求，请申请提高配额。\n"
    "必填字段中，严格按照文档描述中内容填写。");

// Built once, on the first call, and kept for the rest of the run. Order in the table does not
// matter, because each row is looked up by name.
const std::vector<Component>& Components() {
  static const std::vector<Component> components = {
      {"PageControl1", "QTabWidget", "Form1", 0, 0, -1, 481, {}, false},
      {"StatusBar1", "QStatusBar", "Form1", 0, 520, -1, 19, {}, false},
      {"Button6", "QPushButton", "Form1", 472, 489, 75, 25, QStringLiteral("软件更新"), false},
      {"Button7", "QPushButton", "Form1", 568, 489, 75, 25, QStringLiteral("退出"), false},
      {"GroupBox1", "QGroupBox", "TabSheet1", 0, 0, -1, 57, {}, false},
      {"Button1", "QPushButton", "GroupBox1", 9, 16, 75, 25, QStringLiteral("粘贴内容"), false},
      {"Button5", "QPushButton", "GroupBox1", 111, 16, 75, 25, QStringLiteral("打开TXT"), false},
      {"Edit_SoftVer", "QLineEdit", "GroupBox1", 504, 18, 121, 21, QStringLiteral("1.01.20180207"), true},
      {"GroupBox2", "QGroupBox", "TabSheet1", 0, 57, -1, 336, {}, false},
      {"Label6", "QLabel", "GroupBox2", 17, 208, 217, 13, "语速" + Blanks(21) + "取值0-9，默认为5中语速", false},
      {"Label7", "QLabel", "GroupBox2", 17, 240, 217, 13, "音调" + Blanks(21) + "取值0-9，默认为5中语调", false},
      {"Label8", "QLabel", "GroupBox2", 18, 272, 220, 13, "音量" + Blanks(20) + "取值0-15，默认为5中音量", false},
      {"Label9", "QLabel", "GroupBox2", 17, 304, 591, 13,
       "发音" + Blanks(20) + "选择, 0为普通女声，1为普通男生，3为情感合成-度逍遥，4为情感合成-度丫丫，默认为普通女声",
       false},
      {"Memo_text", "QPlainTextEdit", "GroupBox2", 2, 15, -1, 170, QStringLiteral("欢迎使用语音合成系统"), false},
      {"ComboBox_spd", "QComboBox", "GroupBox2", 48, 205, 44, 22, QStringLiteral("5"), false},
      {"ComboBox_pit", "QComboBox", "GroupBox2", 48, 237, 44, 22, QStringLiteral("5"), false},
      {"ComboBox_vol", "QComboBox", "GroupBox2", 48, 269, 44, 22, QStringLiteral("5"), false},
      {"ComboBox_per", "QComboBox", "GroupBox2", 48, 300, 44, 22, QStringLiteral("0"), false},
      {"GroupBox7", "QGroupBox", "TabSheet1", 0, 393, -1, 48, {}, false},
      {"Button2", "QPushButton", "GroupBox7", 40, 17, 75, 25, QStringLiteral("生成"), false},
      {"MediaPlayer1", "QWidget", "GroupBox7", 392, 12, 253, 30, {}, true},
      {"Button8", "QPushButton", "GroupBox7", 136, 17, 75, 25, QStringLiteral("播放"), false},
      {"Button9", "QPushButton", "GroupBox7", 328, 17, 75, 25, QStringLiteral("导出MP3"), false},
      {"Button10", "QPushButton", "GroupBox7", 576, 20, 75, 25, QStringLiteral("清理临时"), true},
      {"Button11", "QPushButton", "GroupBox7", 232, 17, 75, 25, QStringLiteral("停止"), false},
      {"Button12", "QPushButton", "GroupBox7", 424, 17, 75, 25, QStringLiteral("导出字幕"), false},
      {"GroupBox4", "QGroupBox", "TabSheet3", 0, 0, -1, 177, {}, false},
      {"Label1", "QLabel", "GroupBox4", 156, 35, 30, 13, QStringLiteral("AppID"), true},
      {"Label2", "QLabel", "GroupBox4", 135, 62, 52, 13, QStringLiteral("Secret Key"), true},
      {"Label3", "QLabel", "GroupBox4", 157, 89, 29, 13, QStringLiteral("Token"), false},
      {"Button_GetToken", "QPushButton", "GroupBox4", 284, 120, 75, 25, QStringLiteral("获取Token"), false},
      {"Edit_Token", "QLineEdit", "GroupBox4", 192, 86, 265, 21, {}, false},
      {"Edit_AppID", "QLineEdit", "GroupBox4", 192, 32, 265, 21, {}, true},
      {"Edit_SecretKey", "QLineEdit", "GroupBox4", 192, 59, 265, 21, {}, true},
      {"Button4", "QPushButton", "GroupBox4", 190, 120, 75, 25, QStringLiteral("清空Token"), false},
      {"Button3", "QPushButton", "GroupBox4", 382, 120, 75, 25, QStringLiteral("保存配置"), false},
      {"GroupBox5", "QGroupBox", "TabSheet3", 0, 177, -1, 56, QStringLiteral("Token 说明"), false},
      {"Label5", "QLabel", "GroupBox5", 36, 24, 175, 13, QStringLiteral("Token码,获取一次可以使用1个月."), false},
      {"GroupBox6", "QGroupBox", "TabSheet3", 0, 233, -1, 136, {}, false},
      {"Memo3", "QPlainTextEdit", "GroupBox6", 2, 15, -1, -1, kMemo3Text, false},
      {"GroupBox3", "QGroupBox", "TabSheet3", 0, 369, -1, -1, {}, false},
      {"Memo2", "QPlainTextEdit", "GroupBox3", 2, 15, -1, -1, {}, false},
      {"Label4", "QLabel", "TabSheet2", 264, 208, 87, 13, QStringLiteral("https://maker.example.test"), false},
  };
  return components;
}

// Tries the casts in order and returns the one text the widget shows: the caption for buttons and
// labels, the current text for combos, the title for groups. A widget of none of these kinds gives
// an empty string.
QString TextOf(QWidget* widget) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return {};
}

// Collects every item in index order, not only the current one, so whole lists and their order can
// be compared.
QStringList ItemsOf(QComboBox* combo) {
  QStringList items;
  for (int index = 0; index < combo->count(); ++index) items << combo->itemText(index);
  return items;
}

}  // namespace

// Each test slot runs between init and cleanup, which give it a fresh FakeWorld and a TForm1 built
// from its services. Slots that need the window as start-up leaves it reset form_ and build a form
// of their own.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The world is made first because the form is built from its services. Pages build their
  // controls when first opened (see SettingsPageIsBuiltWhenFirstShown), so tests that look up
  // settings controls on form_ rely on OpenEveryPage running here.
  void init() {
    world_ = std::make_unique<testing::FakeWorld>();
    form_ = std::make_unique<TForm1>(world_->MakeServices());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    testing::OpenEveryPage(*form_);
  }

  // Uses a fresh form rather than form_, whose pages init has already opened. Before index 1 is
  // chosen, Edit_Token does not exist; after it, the settings controls exist and take their
  // visibility from the definition, so Edit_AppID stays hidden.
  void SettingsPageIsBuiltWhenFirstShown() {
    TForm1 form(world_->MakeServices());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.findChild<QWidget*>("Edit_Token") == nullptr);
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    // Built into the page already on screen: shown as the definition has them.
    QVERIFY(form.findChild<QWidget*>("Button_GetToken")->isVisible());
    QVERIFY(form.findChild<QWidget*>("Memo2")->isVisible());
    QVERIFY(!form.findChild<QWidget*>("Edit_AppID")->isVisible());
    // Aligned to its page like every other page's groups.
    const int pageWidth = form.findChild<QWidget*>("TabSheet3")->width();
    QCOMPARE(form.findChild<QWidget*>("GroupBox4")->geometry(), QRect(0, 0, pageWidth, 177));
  }

  // The window names only font families the system has, by their exact names.
  void TheWindowsFontsAreInstalledFamilies() {
    // An empty family list fails and names the widget. Any family missing from
    // QFontDatabase::families fails and names the family.
    const QStringList installed = QFontDatabase::families();
    for (QWidget* widget : {static_cast<QWidget*>(form_.get()), form_->findChild<QWidget*>("Memo_text")}) {
      const QStringList families = widget->font().families();
      QVERIFY2(!families.isEmpty(), qPrintable(widget->objectName()));
      for (const QString& family : families) QVERIFY2(installed.contains(family), qPrintable(family));
    }
  }

  void LabelsShowTheirWholeText() {
    // Labels placed directly in StatusBar1 are left out. Every other label must be at least as
    // wide as its sizeHint; its height is not checked here.
    for (QLabel* label : form_->findChildren<QLabel*>()) {
      if (label->parentWidget() == form_->findChild<QWidget*>("StatusBar1")) continue;
      QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
    }
  }
  // Resets form_ before world_, so the window goes before the services it was built from.
  void cleanup() {
    form_.reset();
    world_.reset();
  }

  // For each row of the table, checks in turn that the widget is found by name, has the right
  // class, sits under the right parent, has the right geometry, then its text and then its hidden
  // flag.
  void EveryComponentStandsWhereTheDefinitionPutsIt() {
    for (const Component& component : Components()) {
      auto* widget = form_->findChild<QWidget*>(QLatin1String(component.name));
      QVERIFY2(widget != nullptr, component.name);
      QVERIFY2(widget->inherits(component.kind), component.name);
      QCOMPARE(widget->parentWidget()->objectName(), QLatin1String(component.parent));
      // For a group box parent the client area loses 2 pixels on each side, so in a group 662 wide
      // a width of -1 becomes 658.
      const QRect client = widget->parentWidget()->rect().marginsRemoved(
          qobject_cast<QGroupBox*>(widget->parentWidget()) ? QMargins(2, 15, 2, 2) : QMargins());
      const int width = component.width < 0 ? client.width() : component.width;
      // A height of -1 runs from y to the client bottom. In a group 136 high, rect().bottom() is
      // 135 and the client bottom is 133, so Memo3 at y 15 gets 133 + 1 - 15 = 119.
      const int height = component.height < 0 ? client.bottom() + 1 - component.y : component.height;
      // A label grows to fit its text in a font wider than the one it was laid out in.
      const bool fits = qobject_cast<QLabel*>(widget) != nullptr
                            ? widget->pos() == QPoint(component.x, component.y) && widget->width() >= width &&
                                  widget->height() == height
                            : widget->geometry() == QRect(component.x, component.y, width, height);
      // The message gives the geometry actually found, so a failing run shows the numbers that
      // differ.
      if (!fits) {
        QFAIL(qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                             .arg(component.name)
                             .arg(widget->x())
                             .arg(widget->y())
                             .arg(widget->width())
                             .arg(widget->height())));
      }
      // Checked only after the geometry passes, so a misplaced widget is reported first.
      QCOMPARE(TextOf(widget), component.text);
      QCOMPARE(widget->isHidden(), component.hidden);
    }
  }

  // The settings page is TabSheet3 at index 1 and the about page is TabSheet2 at index 2. This is
  // why other tests choose index 1 to reach the settings controls.
  void PagesListsAndCaption() {
    auto* pages = form_->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QCOMPARE(pages->count(), 3);
    const QStringList titles = {QStringLiteral("语音合成"), QStringLiteral("软件设置"), QStringLiteral("关于")};
    const QStringList names = {QStringLiteral("TabSheet1"), QStringLiteral("TabSheet3"), QStringLiteral("TabSheet2")};
    for (int index = 0; index < 3; ++index) {
      QCOMPARE(pages->tabText(index), titles[index]);
      QCOMPARE(pages->widget(index)->objectName(), names[index]);
    }
    QCOMPARE(pages->currentIndex(), 0);
    // The caption is the title text followed directly by the same version string Edit_SoftVer
    // holds in the table.
    QCOMPARE(form_->windowTitle(), QStringLiteral("文本语音合成系统1.01.20180207"));

    // ComboBox_vol holds 16 items, 0 to 15, made by extending the 0 to 9 list. ComboBox_per has no
    // 2.
    const QStringList zeroToNine = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    QStringList zeroToFifteen = zeroToNine;
    for (int value = 10; value <= 15; ++value) zeroToFifteen << QString::number(value);
    QCOMPARE(ItemsOf(form_->findChild<QComboBox*>("ComboBox_spd")), zeroToNine);
    QCOMPARE(ItemsOf(form_->findChild<QComboBox*>("ComboBox_pit")), zeroToNine);
    QCOMPARE(ItemsOf(form_->findChild<QComboBox*>("ComboBox_vol")), zeroToFifteen);
    QCOMPARE(ItemsOf(form_->findChild<QComboBox*>("ComboBox_per")), (QStringList{"0", "1", "3", "4"}));
    // No combo may accept typed text, so only the listed values can be chosen.
    for (auto* combo : form_->findChildren<QComboBox*>())
      QVERIFY2(!combo->isEditable(), qPrintable(combo->objectName()));
    // quillora-say offers the same lists and starts from the same items.
    const std::pair<const char*, const ChoiceList*> consoleLists[] = {{"ComboBox_spd", &kSpeedList},
                                                                      {"ComboBox_pit", &kPitchList},
                                                                      {"ComboBox_vol", &kVolumeList},
                                                                      {"ComboBox_per", &kVoiceList}};
    // Each combo must hold exactly the items of the matching ChoiceList, read as UTF-8 up to its
    // count and in order, and must start on that list's initial item.
    for (const auto& [name, list] : consoleLists) {
      QStringList items;
      for (std::size_t at = 0; at < list->count; ++at) items << QString::fromUtf8(list->items[at]);
      auto* combo = form_->findChild<QComboBox*>(name);
      QCOMPARE(ItemsOf(combo), items);
      QCOMPARE(combo->currentText(), QString::fromUtf8(list->initial));
    }

    // Tooltips are compared exactly, punctuation included.
    QCOMPARE(form_->findChild<QPushButton*>("Button1")->toolTip(), QStringLiteral("从剪贴板粘贴文本内容"));
    QCOMPARE(form_->findChild<QPushButton*>("Button2")->toolTip(), QStringLiteral("提交百度服务器识别文字"));
    QCOMPARE(form_->findChild<QPushButton*>("Button_GetToken")->toolTip(),
             QStringLiteral("从百度获取访问授权码。该码可以保存在记事本内，一个月内有效"));
  }

  // The three panels are found by the names StatusPanel0 to StatusPanel2; only the first carries
  // text.
  void StatusPanels() {
    auto* bar = form_->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    QCOMPARE(bar->findChildren<StatusPanel*>().size(), 3);
    StatusPanel* panels[3];
    for (int index = 0; index < 3; ++index) {
      panels[index] = bar->findChild<StatusPanel*>(QStringLiteral("StatusPanel%1").arg(index));
      QVERIFY(panels[index] != nullptr);
    }
    QCOMPARE(panels[0]->Text(), QStringLiteral("问题反馈QQ12345"));
    QCOMPARE(panels[1]->Text(), QString());
    QCOMPARE(panels[2]->Text(), QString());
    // Side by side from the bar's left edge; the last runs to its right edge
    // and follows the window's width.
    for (const int width : {form_->width(), form_->width() + 200}) {
      // Tried at the window's own width and 200 wider. Panels 0 and 1 keep 380 and 150, so panel 2
      // starts at 530 and takes the rest: a bar 662 wide leaves it 132.
      form_->resize(width, form_->height());
      // QTRY waits for the layout to follow the resize before the panels are measured.
      QTRY_COMPARE(bar->width(), width);
      QCOMPARE(panels[0]->geometry(), QRect(0, 0, 380, bar->height()));
      QCOMPARE(panels[1]->geometry(), QRect(380, 0, 150, bar->height()));
      QCOMPARE(panels[2]->geometry(), QRect(530, 0, width - 530, bar->height()));
    }
  }

  // The frame, not only the client area, stands in the middle of the screen's
  // free area, wherever that area begins.
  void TheFrameIsCentred() {
    // The area does not start at the origin, so a result that ignored its left and top would be
    // off by 100 and 40.
    const QRect available(100, 40, 1920, 1040);
    // With no margins the frame equals the client: (1920 - 662) / 2 = 629 and (1040 - 539) / 2 =
    // 250.5, taken as 250. With the margins below the frame is 670 x 573, giving 625 and 233.
    QCOMPARE(CentredFramePosition(available, QSize(662, 539), QMargins()), QPoint(100 + 629, 40 + 250));
    // A title bar of 30 and borders of 4: the frame is 670 x 573.
    QCOMPARE(CentredFramePosition(available, QSize(662, 539), QMargins(4, 30, 4, 4)), QPoint(100 + 625, 40 + 233));
  }

  // Shows the form through ShowCentredOnScreen rather than show(), then measures the real frame
  // against the screen's available geometry.
  void ShownCentredOnItsScreen() {
    form_.reset();
    TForm1 form(world_->MakeServices());
    ShowCentredOnScreen(form);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowState(), Qt::WindowNoState);
    const QRect frame = form.frameGeometry();
    const QRect available = form.screen()->availableGeometry();
    // The same space on either side, to a pixel for an odd difference.
    QVERIFY(std::abs((frame.left() - available.left()) - (available.right() - frame.right())) <= 1);
    QVERIFY(std::abs((frame.top() - available.top()) - (available.bottom() - frame.bottom())) <= 1);
  }

  // At 900 x 700 the page control keeps its 481 height and the status bar sits on the bottom edge
  // at 700 - 19 = 681. The bottom buttons keep their x, so they do not follow the right edge.
  void EnlargingWidensButKeepsHeightsAndTheBottomButtons() {
    form_->resize(900, 700);
    QTRY_COMPARE(form_->findChild<QWidget*>("PageControl1")->geometry(), QRect(0, 0, 900, 481));
    QCOMPARE(form_->findChild<QWidget*>("StatusBar1")->geometry(), QRect(0, 681, 900, 19));
    QCOMPARE(form_->findChild<QWidget*>("Button6")->pos(), QPoint(472, 489));
    QCOMPARE(form_->findChild<QWidget*>("Button7")->pos(), QPoint(568, 489));
    auto* page = form_->findChild<QWidget*>("TabSheet1");
    for (const char* name : {"GroupBox1", "GroupBox2", "GroupBox7"}) {
      QCOMPARE(form_->findChild<QWidget*>(name)->width(), page->width());
    }
    QCOMPARE(form_->findChild<QWidget*>("GroupBox2")->height(), 336);
    // Memo_text keeps a 2-pixel margin on each side of its group, hence the page width minus 4,
    // while its height stays 170.
    QCOMPARE(form_->findChild<QWidget*>("Memo_text")->width(), page->width() - 4);
    QCOMPARE(form_->findChild<QWidget*>("Memo_text")->height(), 170);
  }

  // Walked on a window as start-up leaves it, with only the pages opened
  // before that the row names: a page's controls are built when first needed.
  void TabWalksTheControlsInTheirOrder_data() {
    // Each row lists the pages switched to before the tested one, on a window that has not been
    // through init's OpenEveryPage.
    QTest::addColumn<QList<int>>("openedBefore");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");
    // Hidden controls such as Button10 and MediaPlayer1 take no part. Within GroupBox7 the order
    // does not follow x: Button11 at x 232 comes after Button9 at x 328.
    const QStringList synthesis = {"Button1",      "Button5",      "Memo_text", "ComboBox_spd", "ComboBox_pit",
                                   "ComboBox_vol", "ComboBox_per", "Button2",   "Button8",      "Button9",
                                   "Button11",     "Button12",     "Button6",   "Button7"};
    // Labels and the hidden AppID and Secret Key fields take no focus. Button_GetToken comes
    // before Edit_Token though it stands lower.
    const QStringList settings = {"Button_GetToken", "Edit_Token", "Button4", "Button3",
                                  "Memo3",           "Memo2",      "Button6", "Button7"};
    const QStringList about = {"Button6", "Button7"};
    // The paired rows check that building the settings page earlier changes neither other page's
    // order, and that the settings order is the same when that page is built last.
    QTest::newRow("synthesis page at start-up") << QList<int>{} << 0 << synthesis;
    QTest::newRow("synthesis page after the settings page") << QList<int>{1} << 0 << synthesis;
    QTest::newRow("about page at start-up") << QList<int>{} << 2 << about;
    QTest::newRow("about page after the settings page") << QList<int>{1} << 2 << about;
    QTest::newRow("settings page when first opened") << QList<int>{} << 1 << settings;
    QTest::newRow("settings page after every page") << QList<int>{1, 2, 0} << 1 << settings;
  }
  // Starts with focus on the tab bar and presses Tab once per expected name, recording the focus
  // widget's objectName. One more Tab must wrap back to the tab bar, so no control beyond the list
  // takes focus.
  void TabWalksTheControlsInTheirOrder() {
    QFETCH(QList<int>, openedBefore);
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    form_.reset();
    TForm1 form(world_->MakeServices());
    form.show();
    // Waits for the window to be active, not only exposed, because key clicks are sent to the
    // application's focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    // Each index switched to builds that page if it is not yet built; the final setCurrentIndex
    // picks the page whose order is walked.
    for (int opened : openedBefore) pages->setCurrentIndex(opened);
    pages->setCurrentIndex(page);
    pages->tabBar()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), pages->tabBar());
    QStringList walked;
    for (qsizetype step = 0; step < expected.size(); ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pages->tabBar());
  }

  // Focus on a freshly shown window must land on the tab strip itself, not on the first control of
  // page 0.
  void TheFirstFocusIsTheTabStrip() {
    form_.reset();
    TForm1 form(world_->MakeServices());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), form.findChild<QTabWidget*>("PageControl1")->tabBar());
  }

  // The clipboard is filled so that a paste into Memo_text would show. Return and Enter on the tab
  // strip must leave the memo's text, Button1's click count, the opened addresses and the window's
  // visibility all unchanged.
  void EnterClicksOnlyTheFocusedButton() {
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    auto* tabStrip = form_->findChild<QTabWidget*>("PageControl1")->tabBar();
    QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    tabStrip->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), tabStrip);
    // Neither a button below the pages nor one on the page shown.
    QSignalSpy clicks(form_->findChild<QPushButton*>("Button1"), &QPushButton::clicked);
    // Both the main Return key and the keypad Enter are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(tabStrip, key);
    QVERIFY(world_->openedAddresses.isEmpty());
    QCOMPARE(clicks.count(), 0);
    QVERIFY(form_->isVisible());
    QCOMPARE(form_->findChild<QPlainTextEdit*>("Memo_text")->toPlainText(), QStringLiteral("欢迎使用语音合成系统"));
    // Once Button6 has the focus, a single Return must open exactly one address.
    auto* update = form_->findChild<QPushButton*>("Button6");
    update->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), update);
    QTest::keyClick(update, Qt::Key_Return);
    QCOMPARE(world_->openedAddresses.size(), 1);
  }

  // Screen readers find every control the user can reach by a name.
  void EveryReachableControlHasAnAccessibleName() {
    // Visits each page in turn so that its controls are visible. A widget is checked when it is
    // visible, accepts Tab focus and has an object name. Its accessible interface must exist and
    // give a non-empty Name.
    for (int pageIndex : {0, 1, 2}) {
      form_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(pageIndex);
      for (QWidget* widget : form_->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) || widget->objectName().isEmpty()) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
      }
    }
  }

  // A left click on Button6 must open exactly one address, carrying the product name followed by
  // the version from the caption.
  void UpdateLinkSendsProductAndVersion() {
    QTest::mouseClick(form_->findChild<QPushButton*>("Button6"), Qt::LeftButton);
    QCOMPARE(world_->openedAddresses.size(), 1);
    QCOMPARE(world_->openedAddresses[0].toString(),
             QStringLiteral("https://update.example.test/?v=Quillora1.01.20180207"));
  }

  // The window's close box, taken through close(), and the 退出 button must behave the same.
  void CloseRunsTheCleanupOnce_data() {
    QTest::addColumn<bool>("byExitButton");
    QTest::newRow("close box") << false;
    QTest::newRow("退出") << true;
  }
  void CloseRunsTheCleanupOnce() {
    QFETCH(bool, byExitButton);
    // Two files in the world's folder: one with a 30-letter name ending in .mp3, and one with a
    // short name. Closing must delete only the first.
    const QString temporary = world_->FilePath(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCD.mp3"));
    const QString kept = world_->FilePath(QStringLiteral("keep.mp3"));
    for (const QString& path : {temporary, kept}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Counts clicks on the hidden Button10. Either close path must emit exactly one, so the
    // cleanup never runs twice.
    QSignalSpy cleanups(form_->findChild<QPushButton*>("Button10"), &QPushButton::clicked);
    if (byExitButton) {
      QTest::mouseClick(form_->findChild<QPushButton*>("Button7"), Qt::LeftButton);
    } else {
      // close() returns true only when the close was accepted.
      QVERIFY(form_->close());
    }
    QCOMPARE(cleanups.count(), 1);
    QVERIFY(!form_->isVisible());
    QVERIFY(!QFile::exists(temporary));
    QVERIFY(QFile::exists(kept));
  }

 private:
  // Made in init and released in cleanup. Being declared before form_, it is destroyed after form_
  // if the object itself goes away.
  std::unique_ptr<testing::FakeWorld> world_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace quillora

// QTEST_MAIN creates the QApplication that widgets need, then runs every private slot with init
// and cleanup around each.
QTEST_MAIN(quillora::MainWindowTest)
#include "MainWindowTest.moc"
