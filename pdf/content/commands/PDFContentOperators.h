/*
 * Holds the table that ties each operator class to its operator text, as macros that take two
 * other macros, PLAIN and OWN, and apply them to the entries. The whole table is expanded here
 * once, to forward-declare the classes and give each its TPDFOperatorName specialisation. The text
 * header, for one, then expands its own group with QUILLAN_DECLARE_PLAIN_OPERATOR and
 * QUILLAN_SKIP_OPERATOR, and writes its OWN classes by hand with QUILLAN_OPERATOR_CLASS_NAME. A
 * new operator therefore starts as an entry here, before its class can be written.
 */
#pragma once

#include <string_view>

namespace quillan {

// Every content operator, group by group: the class that carries it and its operator text.
// PLAIN operators only execute: their classes are declared from this list (with the class
// they derive from) by their group's header. OWN operators keep operands or resources of
// their own and are declared by hand there, taking their text from this list. The command
// factory registers every operator of the list.
#define QUILLAN_PATH_OPERATORS(PLAIN, OWN)                                                        \
    PLAIN(TPDFCloseFillAndStrokePathUsingNonzeroWindingNumberRuleCommand, "b", TPDFCustomCommand) \
    PLAIN(TPDFCloseFillAndStrokePathUsingEvenOddRuleCommand, "b*", TPDFCustomCommand)             \
    PLAIN(TPDFFillAndStrokePathUsingNonzeroWindingNumberRuleCommand, "B", TPDFCustomCommand)      \
    PLAIN(TPDFFillAndStrokePathUsingEvenOddRuleCommand, "B*", TPDFCustomCommand)                  \
    PLAIN(TPDFFillPathUsingNonzeroWindingNumberRuleCommand, "f", TPDFCustomCommand)               \
    OWN(TPDFFillPathUsingNonzeroWindingNumberRuleObsoleteCommand, "F")                            \
    PLAIN(TPDFFillPathUsingEvenOddRuleCommand, "f*", TPDFCustomCommand)                           \
    PLAIN(TPDFStrokePathCommand, "S", TPDFCustomCommand)                                          \
    PLAIN(TPDFCloseAndStrokePathCommand, "s", TPDFCustomCommand)                                  \
    PLAIN(TPDFEndPathWithoutFillingAndStrokingCommand, "n", TPDFCustomCommand)                    \
    PLAIN(TPDFClosePathCommand, "h", TPDFCustomCommand)                                           \
    PLAIN(TPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand, "W", TPDFCustomCommand)     \
    PLAIN(TPDFModifyClippingPathUsingEvenOddRuleCommand, "W*", TPDFCustomCommand)                 \
    PLAIN(TPDFBeginPathCommand, "m", TPDFCustomRealsCommand<2>)                                   \
    PLAIN(TPDFAppendLineSegmentCommand, "l", TPDFCustomRealsCommand<2>)                           \
    PLAIN(TPDFAppendBezierCurveCommand, "c", TPDFCustomRealsCommand<6>)                           \
    PLAIN(TPDFAppendBezierCurveWithPreviousControlPointCommand, "v", TPDFCustomRealsCommand<4>)   \
    PLAIN(TPDFAppendBezierCurveWithNextControlPointCommand, "y", TPDFCustomRealsCommand<4>)       \
    PLAIN(TPDFAppendRectangleCommand, "re", TPDFCustomRealsCommand<4>)

// The ' operator is the one PLAIN entry here whose base is itself an entry of the list.
// TPDFShowTextCommand must be fully defined before this group is expanded into class declarations,
// since a forward declaration cannot serve as a base; the text header places the expansion after
// that class for this reason. TPDFShowTextOnNextLine then inherits Create and Write and supplies
// just its own Execute. An OWN entry names no base: TPDFSetCacheDeviceCommand derives from
// TPDFSetCharWidthCommand, and that shows in its declaration alone.
#define QUILLAN_TEXT_OPERATORS(PLAIN, OWN)                                                \
    PLAIN(TPDFBeginTextCommand, "BT", TPDFCustomCommand)                                  \
    PLAIN(TPDFEndTextCommand, "ET", TPDFCustomCommand)                                    \
    PLAIN(TPDFStartTextLineCommand, "T*", TPDFCustomCommand)                              \
    PLAIN(TPDFSetCharacterSpacingCommand, "Tc", TPDFCustomRealsCommand<1>)                \
    PLAIN(TPDFSetWordSpacingCommand, "Tw", TPDFCustomRealsCommand<1>)                     \
    PLAIN(TPDFSetTextHorizontalScalingCommand, "Tz", TPDFCustomRealsCommand<1>)           \
    PLAIN(TPDFSetTextLeadingCommand, "TL", TPDFCustomRealsCommand<1>)                     \
    PLAIN(TPDFSetTextRiseCommand, "Ts", TPDFCustomRealsCommand<1>)                        \
    PLAIN(TPDFStartTextLineWithOffsetsCommand, "Td", TPDFCustomRealsCommand<2>)           \
    PLAIN(TPDFStartTextLineWithOffsetsAndLeadingCommand, "TD", TPDFCustomRealsCommand<2>) \
    PLAIN(TPDFSetTextMatrixCommand, "Tm", TPDFCustomRealsCommand<6>)                      \
    OWN(TPDFSetTextRenderingModeCommand, "Tr")                                            \
    OWN(TPDFSetTextFontCommand, "Tf")                                                     \
    OWN(TPDFShowTextCommand, "Tj")                                                        \
    PLAIN(TPDFShowTextOnNextLine, "'", TPDFShowTextCommand)                               \
    OWN(TPDFShowTextOnNextLineWithSpacing, "\"")                                          \
    OWN(TPDFShowTextWithGlyphPositioningCommand, "TJ")                                    \
    OWN(TPDFSetCharWidthCommand, "d0")                                                    \
    OWN(TPDFSetCacheDeviceCommand, "d1")

// Upper case sets the stroking colour and lower case the non-stroking one, as in RG and rg, so
// operator text must be matched with its case. There is no PLAIN entry, so expanding this group
// with QUILLAN_DECLARE_PLAIN_OPERATOR and QUILLAN_SKIP_OPERATOR declares nothing and every class
// is written by hand.
#define QUILLAN_COLOR_OPERATORS(PLAIN, OWN)                         \
    OWN(TPDFSetColorSpaceForStrokingOperationsCommand, "CS")        \
    OWN(TPDFSetColorSpaceForNonStrokingOperationsCommand, "cs")     \
    OWN(TPDFSetColorForStrokingOperationsCommand, "SC")             \
    OWN(TPDFSetColorForNonStrokingOperationsCommand, "sc")          \
    OWN(TPDFSetColorAdvancedForStrokingOperationsCommand, "SCN")    \
    OWN(TPDFSetColorAdvancedForNonStrokingOperationsCommand, "scn") \
    OWN(TPDFSetGrayColorSpaceForStrokingOperationsCommand, "G")     \
    OWN(TPDFSetGrayColorSpaceForNonStrokingOperationsCommand, "g")  \
    OWN(TPDFSetRGBColorSpaceForStrokingOperationsCommand, "RG")     \
    OWN(TPDFSetRGBColorSpaceForNonStrokingOperationsCommand, "rg")  \
    OWN(TPDFSetCMYKColorSpaceForStrokingOperationsCommand, "K")     \
    OWN(TPDFSetCMYKColorSpaceForNonStrokingOperationsCommand, "k")

// Case matters across groups too: w sets the line width here, while W in the path group changes
// the clipping path. The number in TPDFCustomRealsCommand is the count of operands, six for the
// matrix of cm and one for a width.
#define QUILLAN_STATE_OPERATORS(PLAIN, OWN)                                       \
    PLAIN(TPDFSaveGraphicsStateCommand, "q", TPDFCustomCommand)                   \
    PLAIN(TPDFRestoreGraphicsStateCommand, "Q", TPDFCustomCommand)                \
    PLAIN(TPDFModifyTransformationMatrixCommand, "cm", TPDFCustomRealsCommand<6>) \
    PLAIN(TPDFSetLineWidthCommand, "w", TPDFCustomRealsCommand<1>)                \
    PLAIN(TPDFSetMiterLimitCommand, "M", TPDFCustomRealsCommand<1>)               \
    OWN(TPDFSetFlatnessToleranceCommand, "i")                                     \
    OWN(TPDFSetLineCapStyleCommand, "J")                                          \
    OWN(TPDFSetLineJoinStyleCommand, "j")                                         \
    OWN(TPDFSetLineStyleCommand, "d")                                             \
    OWN(TPDFSetRenderingIntentCommand, "ri")                                      \
    OWN(TPDFSetGraphicsStateParametersCommand, "gs")

// TPDFPaintImageCommand is left out because the parser makes inline images itself. Having no
// entry, it has no TPDFOperatorName and must define ClassName and GetName by hand instead of using
// QUILLAN_OPERATOR_CLASS_NAME.
#define QUILLAN_XOBJECT_OPERATORS(PLAIN, OWN) \
    OWN(TPDFPaintXObjectCommand, "Do")        \
    OWN(TPDFPaintShadingPatternCommand, "sh")

// A group of one, so that this class gets its forward declaration and TPDFOperatorName in the same
// way as the others.
#define QUILLAN_GROUP_OPERATORS(PLAIN, OWN)\
    OWN(TPDFUnknownCommand, "")

// PLAIN and OWN are handed on unchanged to each group. A group added above must be added here as
// well: otherwise its classes have no TPDFOperatorName specialisation, and
// QUILLAN_OPERATOR_CLASS_NAME fails to compile in them.
#define QUILLAN_CONTENT_OPERATORS(PLAIN, OWN) \
    QUILLAN_PATH_OPERATORS(PLAIN, OWN)    \
    QUILLAN_TEXT_OPERATORS(PLAIN, OWN)    \
    QUILLAN_COLOR_OPERATORS(PLAIN, OWN)   \
    QUILLAN_STATE_OPERATORS(PLAIN, OWN)   \
    QUILLAN_XOBJECT_OPERATORS(PLAIN, OWN) \
    QUILLAN_GROUP_OPERATORS(PLAIN, OWN)

// The operator text of each class of the list.
template <class T>
struct TPDFOperatorName;

// The trailing dots take up the base class of a PLAIN entry, so one macro serves both kinds.
// TPDFStrokePathCommand with "S", for example, becomes a forward declaration and a specialisation
// whose Value is "S".
#define QUILLAN_OPERATOR_NAME(Class, Text, ...) \
    class Class;                                \
    template <>                                 \
    struct TPDFOperatorName<Class> {            \
        static constexpr std::string_view Value = Text; \
    };
// This must come before any class that uses QUILLAN_OPERATOR_CLASS_NAME, since ClassName reads
// Value at compile time. A class entered twice would define its specialisation twice and stop the
// build here.
QUILLAN_CONTENT_OPERATORS(QUILLAN_OPERATOR_NAME, QUILLAN_OPERATOR_NAME)
#undef QUILLAN_OPERATOR_NAME

// The name a class of the list is registered under and reports.
#define QUILLAN_OPERATOR_CLASS_NAME(Class)                                        \
    static constexpr std::string_view ClassName = TPDFOperatorName<Class>::Value; \
    std::string_view GetName() const override { return ClassName; }

#define QUILLAN_DECLARE_PLAIN_OPERATOR(Class, Text, Base)               \
    class Class : public Base {                                         \
    public:                                                             \
        QUILLAN_OPERATOR_CLASS_NAME(Class)                              \
        void Execute(IPDFCommandInterpreter& interpreter) override;     \
    };
#define QUILLAN_SKIP_OPERATOR(...)

} // namespace quillan
