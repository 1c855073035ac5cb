// Precompiled for every target with Qt: only what most of them use. Sources still include what they use.
#include "precompiled_plain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
