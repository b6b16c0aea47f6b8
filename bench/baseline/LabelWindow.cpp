// The baseline of the start-up benchmark: the least a Qt Widgets program does
// to show a window with a line of Chinese, which also makes it load a CJK font.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("请先粘贴或者导入文本内容."), &window));
  window.show();
  return application.exec();
}
