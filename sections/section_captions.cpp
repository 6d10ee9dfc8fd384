/*
 * Supplies the interface texts of the section displays as pairs of English and Russian strings and
 * hands out the one for the current language. Each lookup turns an enumerator into an index of its
 * table, so the rows must stand in the order of the enums in the header. One variable holds the
 * language for both tables; the setter keeps it at 0 or 1, and the lookups read it at every call.
 */
#include "sections/section_captions.h"

#include <iterator>

namespace qv {
namespace {

// A pointer fetched before a switch still points at the text of the former language, so displayed
// texts have to be fetched again after SetSectionLanguage.
int language = 0;

struct Caption {
  const char* english;
  const char* russian;
};

// Row n belongs to enumerator n of SectionText, counted from 0: PrintPreview is 6 and finds the
// seventh row. A new row needs its enumerator at the same place.
constexpr Caption kCaptions[] = {
    {"Very large nodes number!", "Слишком большое число узлов!"},
    {"Log data scale", "Логарифмическая шкала данных"},
    {"Smooth mode", "Сглаженный режим"},
    {"Display grid point", "Показать точки данных"},
    {"Display ColorBar", "Показать цветовую шкалу"},
    {"Setup", "Настройка"},
    {"Print preview", "Предварительный просмотр"},
    {"Save picture", "Сохранить рисунок"},
    {"Save XYZ file", "Сохранить XYZ файл"},
    {"Default", "По умолчанию"},
    {"Draw in surfer", "Рисовать в Surfer"},
};

// The English text cannot serve as a key here: "Setup" and "Redivide" each occur twice with
// different Russian texts, so only the position tells such rows apart.
constexpr Caption kModelCaptions[] = {
    {"Display cell setup", "Настройки ячейки"},
    {"Cell to cursor value", "Сделать значение ячейки текущим"},
    {"Edit mode", "Режим редактирования"},
    {"Selection", "Выделение"},
    {"Free-form selection", "Произвольное выделение"},
    {"Rectangular selection", "Прямоугольное выделение"},
    {"Elleptical selection", "Эллиптическое выделение"},
    {"MagicWand", "Автовыделение"},
    {"Remove selection", "Удалить выделение"},
    {"Smooth selection", "Сгл-ть выделение"},
    {"Mesh options", "Редактирование сети"},
    {"Add column/row", "Добавить колонку/ряд"},
    {"Remove column/row", "Удалить колонку/ряд"},
    {"Resize column/row", "Изменить колонку/ряд"},
    {"Clear model", "Очистить модель"},
    {"Clear parameters", "Очистить параметры"},
    {"Display model mesh", "Показать сеть"},
    {"Display objects border", "Показать границы"},
    {"Setup", "Настройки"},
    {"Display color bar", "Цветовая шкала"},
    {"Zoom&&Scroll CTRL+A", "Режим лупы CTRL+A"},
    {"Print preview", "Предосмотр печати"},
    {"Setup", "Настройка"},
    {"Set range", "Пределы"},
    {"Set maximum", "Установить максимум"},
    {"Set incremental factor", "Установить множитель"},
    {"Automatic", "Автоматически"},
    {"Log scale", "Логарифмическая шкала"},
    {"Set half-space value", "Значение вмещ. среды"},
    {"Set cursor value", "Текущее значение"},
    {"Colors as histogram", "Цвета по гистограмме"},
    {"Smooth mode", "Smooth mode"},
    {"Redivide", "Переразбить"},
    {"Redivide", " Переразбить"},
    {"Thick mesh", "Загрубить"},
    {"Thin mesh", "Сгустить"},
    {"Editing", "Редактирование"},
    {"Free-form selection", "Произвольное выделение"},
    {"MagicWand", "Автовыделение"},
    {"Elleptic selection", "Эллиптическое выделение"},
    {"Rect selection", "Прямоугольное выделение"},
    {"Moving selection", "Перемещение выделения"},
    {"Add col/row", "Добавить колонку/ряд"},
    {"Remove col/row", "Удалить колонку/ряд"},
    {"Resize col/row", "Изменить колонку/ряд"},
    {"Colorbar range", "Пределы"},
    {"Set maximal value", "Установить максимальное значение"},
    {"Set value, 1..1000", "Установить значение, 1..1000"},
    {"Enter incremental factor", "Введите множитель"},
    {"Set max depth", "Установить максимальную глубину"},
    {"Enter value >", "Введите значение >"},
    {"Enter value ", "Введите значение "},
    {"Set half-space value", "Установить значение для вмещающей среды"},
    {"Halfspace value", "Halfspace value"},
    {"Set cursor value", "Установить текущее значение параметра"},
    {", fix ", ", фикс"},
    {"Use right-click for cells options", "Use right-click for cells options"},
    {"Use right-click for vertical mesh options", "Use right-click for vertical mesh options"},
    {"Use right-click for horizontal mesh options", "Use right-click for horizontal mesh options"},
    {"Use right-click for colorbar options", "Use right-click for colorbar options"},
    {"Use right-click for zoom and common options", "Use right-click for zoom and common options"},
};

// Stops the build when a row or an enumerator is added on one side only. It compares the counts,
// not the order, and needs HintAbove to stay the last enumerator.
static_assert(std::size(kModelCaptions) == static_cast<std::size_t>(ModelText::HintAbove) + 1);

}  // namespace

// The pointer refers to a string literal, so it stays valid for the whole run and is not the
// caller's to free. The value of text is the index itself, so it must be a declared enumerator.
const char* ModelCaption(ModelText text) {
  const Caption& c = kModelCaptions[static_cast<int>(text)];
  return language == 1 ? c.russian : c.english;
}

// Relies on the nine mode enumerators standing together in the order of the modes. Mode 6 gives
// ModeEditing + 5 = ModeMoving, "Moving selection". Without the range test mode 0 would name
// ThinMesh and mode 10 ColorbarRange.
const char* ModeName(int editMode) {
  if (editMode < 1 || editMode > 9) return "";
  return ModelCaption(
      static_cast<ModelText>(static_cast<int>(ModelText::ModeEditing) + editMode - 1));
}

int SectionLanguage() {
  return language;
}

// Every value but 1 selects English, so 2 or -1 is stored as 0.
void SetSectionLanguage(int value) {
  language = value == 1 ? 1 : 0;
}

const char* SectionCaption(SectionText text) {
  const Caption& c = kCaptions[static_cast<int>(text)];
  return language == 1 ? c.russian : c.english;
}

}  // namespace qv
