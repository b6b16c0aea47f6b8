#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

#include "synthesis/TempAudio.h"
#include "ui/Alignment.h"
#include "ui/StandardError.h"
#include "ui_Unit1.h"

namespace quillora {

namespace {

// Tahoma where it is installed, a sans with CJK glyphs everywhere else.
QFont WindowFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")});
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

TForm1::TForm1(Services services, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()), services_(std::move(services)) {
  ui_->setupUi(this);
  setFont(WindowFont(11));
  ui_->Memo_text->setFont(WindowFont(13));
  ui_->StatusBar1->setFont(QApplication::font("QStatusBar"));

  // Panels 0 and 1 have fixed widths; the last one runs to the size grip.
  const int widths[] = {380, 150, 0};
  for (int index = 0; index < 3; ++index) {
    statusPanels_[index] = new QLabel(ui_->StatusBar1);
    statusPanels_[index]->setObjectName(QStringLiteral("StatusPanel%1").arg(index));
    if (widths[index] > 0) statusPanels_[index]->setFixedWidth(widths[index]);
    ui_->StatusBar1->addWidget(statusPanels_[index], widths[index] > 0 ? 0 : 1);
  }
  StatusPanel(0)->setText(QStringLiteral("问题反馈QQ") + services_.supportContact);
  ui_->Label4->setText(services_.makerWeb);

  ApplyAlignment(this);
  ConnectHandlers();
  FormCreate(this);
}

TForm1::~TForm1() = default;

QLabel* TForm1::StatusPanel(int index) const { return statusPanels_[index]; }

void TForm1::OnClick(QAbstractButton* button, void (TForm1::*handler)(QObject*)) {
  connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
    try {
      (this->*handler)(button);
    } catch (...) {
      ShowStandardError(*services_.prompts, this);
    }
  });
}

void TForm1::ConnectHandlers() {
  OnClick(ui_->Button6, &TForm1::Button6Click);
  OnClick(ui_->Button7, &TForm1::Button7Click);
  OnClick(ui_->Button10, &TForm1::Button10Click);
}

void TForm1::FormCreate(QObject*) {
  ProductId = QStringLiteral("Quillora");
  ProductTitle = QStringLiteral("文本语音合成系统");
  setWindowTitle(ProductTitle + ui_->Edit_SoftVer->text());
  ui_->MediaPlayer1->hide();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose(this);
  event->accept();
}

void TForm1::FormClose(QObject*) {
  // Through the hidden button's ordinary click path, as the close always did.
  ui_->Button10->click();
}

void TForm1::Button6Click(QObject*) {
  const QString address = services_.updatePage + QStringLiteral("?v=") + ProductId + ui_->Edit_SoftVer->text();
  services_.openAddress(QUrl(address, QUrl::TolerantMode));
}

void TForm1::Button7Click(QObject*) { close(); }

void TForm1::Button10Click(QObject*) { DeleteTempAudio(services_.programFolder); }

}  // namespace quillora
