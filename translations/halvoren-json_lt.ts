<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="lt" sourcelanguage="en">
    <context>
        <name>CustomMsg</name>
        <message>
            <source>Dėmesio!</source>
            <translation>Dėmesio!</translation>
        </message>
        <message>
            <source>Klaida!</source>
            <translation>Klaida!</translation>
        </message>
        <message>
            <source>Informacija</source>
            <translation>Informacija</translation>
        </message>
        <message>
            <source>Patvirtinkite!</source>
            <translation>Patvirtinkite!</translation>
        </message>
        <message>
            <source>&amp;Taip</source>
            <translation>&amp;Taip</translation>
        </message>
        <message>
            <source>&amp;Ne</source>
            <translation>&amp;Ne</translation>
        </message>
        <message>
            <source>&amp;Tęsti</source>
            <translation>&amp;Tęsti</translation>
        </message>
        <message>
            <source>&amp;Atšaukti</source>
            <translation>&amp;Atšaukti</translation>
        </message>
        <message>
            <source>&amp;Nutraukti</source>
            <translation>&amp;Nutraukti</translation>
        </message>
        <message>
            <source>&amp;Pakartoti</source>
            <translation>&amp;Pakartoti</translation>
        </message>
        <message>
            <source>&amp;Ignoruoti</source>
            <translation>&amp;Ignoruoti</translation>
        </message>
        <message>
            <source>&amp;Viską</source>
            <translation>&amp;Viską</translation>
        </message>
        <message>
            <source>&amp;Ne visiems</source>
            <translation>&amp;Ne visiems</translation>
        </message>
        <message>
            <source>&amp;Taip visiems</source>
            <translation>&amp;Taip visiems</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Pagalba</translation>
        </message>
    </context>
    <context>
        <name>TDetailsGridView</name>
        <message>
            <source>Selected: %D</source>
            <translation>Pažymėta: %D</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>Eksportuoti...</translation>
        </message>
        <message>
            <source>Export Grid...</source>
            <translation>Eksportuoti lentelę...</translation>
        </message>
        <message>
            <source>CSV files (*.csv)</source>
            <translation>CSV bylos (*.csv)</translation>
        </message>
        <message>
            <source>Tab-separated text (*.tsv *.tab)</source>
            <translation>Tekstas, atskirtas tabuliacija (*.tsv *.tab)</translation>
        </message>
    </context>
    <context>
        <name>TFindBar</name>
        <message>
            <source>Find</source>
            <translation>Ieškoti</translation>
        </message>
        <message>
            <source>Find Previous</source>
            <translation>Ieškoti atgal</translation>
        </message>
        <message>
            <source>Find Next</source>
            <translation>Ieškoti toliau</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Uždaryti</translation>
        </message>
        <message>
            <source>Match case</source>
            <translation>Skirti didžiąsias raides</translation>
        </message>
        <message>
            <source>Regular expression</source>
            <translation>Reguliarusis reiškinys</translation>
        </message>
        <message>
            <source>Search hidden nodes</source>
            <translation>Ieškoti ir paslėptuose mazguose</translation>
        </message>
        <message>
            <source>Invalid regular expression: %1</source>
            <translation>Neteisingas reguliarusis reiškinys: %1</translation>
        </message>
        <message>
            <source>Searching...</source>
            <translation>Ieškoma...</translation>
        </message>
        <message>
            <source>No matches</source>
            <translation>Nerasta</translation>
        </message>
        <message>
            <source>%1 of %2</source>
            <translation>%1 iš %2</translation>
        </message>
        <message>
            <source>More options</source>
            <translation>Daugiau parinkčių</translation>
        </message>
    </context>
    <context>
        <name>THalvorenApplication</name>
        <message>
            <source>Out of memory.</source>
            <translation>Trūksta atminties.</translation>
        </message>
        <message>
            <source>An unknown error occurred.</source>
            <translation>Įvyko nežinoma klaida.</translation>
        </message>
    </context>
    <context>
        <name>TJSONLoader</name>
        <message>
            <source>Analyzing...</source>
            <translation>Analizuojama...</translation>
        </message>
        <message>
            <source>Building Treeview...</source>
            <translation>Kuriamas medis...</translation>
        </message>
        <message>
            <source>Saving Treeview...</source>
            <translation>Įrašomas medis...</translation>
        </message>
        <message>
            <source>Total: %D</source>
            <translation>Iš viso: %D</translation>
        </message>
        <message>
            <source>Total Visible: %D</source>
            <translation>Iš viso matomų: %D</translation>
        </message>
        <message>
            <source>Cannot create file "%s". %s</source>
            <translation>Nepavyko sukurti bylos "%s". %s</translation>
        </message>
        <message>
            <source>Cannot write file "%s". %s</source>
            <translation>Nepavyko įrašyti bylos "%s". %s</translation>
        </message>
        <message>
            <source>Invalid JSON Format</source>
            <translation>Netinkamas JSON formatas</translation>
        </message>
        <message>
            <source>Not enough memory to load %s</source>
            <translation>Nepakanka atminties įkelti %s</translation>
        </message>
        <message>
            <source>Cannot open file "%s". %s</source>
            <translation>Nepavyko atverti bylos "%s". %s</translation>
        </message>
        <message>
            <source>Not a regular file</source>
            <translation>Tai ne įprasta byla</translation>
        </message>
        <message>
            <source>the clipboard text</source>
            <translation>iškarpinės tekstą</translation>
        </message>
        <message>
            <source>%s at line %d, column %d, byte %d</source>
            <translation>%s: eilutė %d, stulpelis %d, baitas %d</translation>
        </message>
        <message>
            <source>the text is empty</source>
            <translation>tekstas tuščias</translation>
        </message>
        <message>
            <source>unexpected end of the text</source>
            <translation>netikėta teksto pabaiga</translation>
        </message>
        <message>
            <source>expected a value</source>
            <translation>tikėtasi reikšmės</translation>
        </message>
        <message>
            <source>expected a member name in double quotes or '}'</source>
            <translation>tikėtasi nario vardo dvigubose kabutėse arba '}'</translation>
        </message>
        <message>
            <source>expected ':'</source>
            <translation>tikėtasi ':'</translation>
        </message>
        <message>
            <source>expected ',' or '}'</source>
            <translation>tikėtasi ',' arba '}'</translation>
        </message>
        <message>
            <source>expected ',' or ']'</source>
            <translation>tikėtasi ',' arba ']'</translation>
        </message>
        <message>
            <source>string without its closing '"'</source>
            <translation>simbolių eilutė be uždarančiosios kabutės '"'</translation>
        </message>
        <message>
            <source>expected four hexadecimal digits after \u</source>
            <translation>po \u tikėtasi keturių šešioliktainių skaitmenų</translation>
        </message>
        <message>
            <source>expected a digit</source>
            <translation>tikėtasi skaitmens</translation>
        </message>
        <message>
            <source>number out of range</source>
            <translation>skaičius už ribų</translation>
        </message>
        <message>
            <source>arrays and objects nested too deep</source>
            <translation>masyvai ir objektai įdėti per giliai</translation>
        </message>
        <message>
            <source>value too large</source>
            <translation>reikšmė per didelė</translation>
        </message>
        <message>
            <source>expected an object at the top level</source>
            <translation>viršutiniame lygyje tikėtasi objekto</translation>
        </message>
        <message>
            <source>not enough memory</source>
            <translation>nepakanka atminties</translation>
        </message>
    </context>
    <context>
        <name>TJSONTreeModel</name>
        <message>
            <source>Name</source>
            <translation>Vardas</translation>
        </message>
        <message>
            <source>Value</source>
            <translation>Reikšmė</translation>
        </message>
    </context>
    <context>
        <name>TProcessController</name>
        <message>
            <source>Prašome palaukti...</source>
            <translation>Prašome palaukti...</translation>
        </message>
        <message>
            <source>Prašome palaukti... Vykdome:</source>
            <translation>Prašome palaukti... Vykdome:</translation>
        </message>
    </context>
    <context>
        <name>TdmJSON</name>
        <message>
            <source>New</source>
            <translation>Naujas</translation>
        </message>
        <message>
            <source>Open...</source>
            <translation>Atverti...</translation>
        </message>
        <message>
            <source>Save...</source>
            <translation>Įrašyti...</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Įklijuoti</translation>
        </message>
        <message>
            <source>Printer Settings</source>
            <translation>Spausdintuvo nustatymai</translation>
        </message>
        <message>
            <source>Print...</source>
            <translation>Spausdinti...</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Uždaryti</translation>
        </message>
        <message>
            <source>Add Parent</source>
            <translation>Pridėti tėvinį mazgą</translation>
        </message>
        <message>
            <source>Add Child</source>
            <translation>Pridėti vaikinį mazgą</translation>
        </message>
        <message>
            <source>Edit Node</source>
            <translation>Redaguoti mazgą</translation>
        </message>
        <message>
            <source>Undo</source>
            <translation>Atšaukti veiksmą</translation>
        </message>
        <message>
            <source>Redo</source>
            <translation>Pakartoti veiksmą</translation>
        </message>
        <message>
            <source>The document has been changed. Save the changes?</source>
            <translation>Dokumentas pakeistas. Išsaugoti pakeitimus?</translation>
        </message>
        <message>
            <source>Delete Node</source>
            <translation>Šalinti mazgą</translation>
        </message>
        <message>
            <source>Expand All</source>
            <translation>Išskleisti viską</translation>
        </message>
        <message>
            <source>Collapse All</source>
            <translation>Suskleisti viską</translation>
        </message>
        <message>
            <source>Preferences</source>
            <translation>Nustatymai</translation>
        </message>
        <message>
            <source>Select Childs</source>
            <translation>Pažymėti vaikinius mazgus</translation>
        </message>
        <message>
            <source>Unselect Childs</source>
            <translation>Atžymėti vaikinius mazgus</translation>
        </message>
        <message>
            <source>Back</source>
            <translation>Atgal</translation>
        </message>
        <message>
            <source>Focus Selection</source>
            <translation>Rodyti pažymėtus</translation>
        </message>
        <message>
            <source>Hide Empty Nodes</source>
            <translation>Slėpti tuščius mazgus</translation>
        </message>
        <message>
            <source>Unhide Empty Nodes</source>
            <translation>Rodyti tuščius mazgus</translation>
        </message>
        <message>
            <source>Select JSON file...</source>
            <translation>Pasirinkite JSON bylą...</translation>
        </message>
        <message>
            <source>JSON files (*.json)|*.json</source>
            <translation>JSON bylos (*.json)|*.json</translation>
        </message>
        <message>
            <source>Select Where A File Must Be Saved...</source>
            <translation>Pasirinkite, kur įrašyti bylą...</translation>
        </message>
        <message>
            <source>JSON file (ANSI) (*.json)|*.json|JSON file (UTF8) (*.json)|*.json</source>
            <translation>JSON byla (ANSI) (*.json)|*.json|JSON byla (UTF8) (*.json)|*.json</translation>
        </message>
        <message>
            <source>Invalid JSON Format</source>
            <translation>Netinkamas JSON formatas</translation>
        </message>
        <message>
            <source>The printer could not be started.</source>
            <translation>Nepavyko paleisti spausdintuvo.</translation>
        </message>
        <message>
            <source>Copy Value</source>
            <translation>Kopijuoti reikšmę</translation>
        </message>
        <message>
            <source>Copy Name</source>
            <translation>Kopijuoti pavadinimą</translation>
        </message>
        <message>
            <source>Copy Path</source>
            <translation>Kopijuoti kelią</translation>
        </message>
        <message>
            <source>Copy JSONPath</source>
            <translation>Kopijuoti JSONPath</translation>
        </message>
        <message>
            <source>Copy as JSON</source>
            <translation>Kopijuoti kaip JSON</translation>
        </message>
        <message>
            <source>Find...</source>
            <translation>Ieškoti...</translation>
        </message>
        <message>
            <source>Find Next</source>
            <translation>Ieškoti toliau</translation>
        </message>
        <message>
            <source>Find Previous</source>
            <translation>Ieškoti atgal</translation>
        </message>
    </context>
    <context>
        <name>TfrmException</name>
        <message>
            <source>Spauskite Ctrl+C kad nukopijuoti ataskaitą į laikinąją atmintį</source>
            <translation>Spauskite Ctrl+C kad nukopijuoti ataskaitą į laikinąją atmintį</translation>
        </message>
        <message>
            <source>&amp;OK</source>
            <translation>&amp;OK</translation>
        </message>
        <message>
            <source>&amp;Siųsti</source>
            <translation>&amp;Siųsti</translation>
        </message>
        <message>
            <source>Išsiųsti klaidos aprašymą numatyta pašto programa</source>
            <translation>Išsiųsti klaidos aprašymą numatyta pašto programa</translation>
        </message>
        <message>
            <source>&amp;Išsamiau</source>
            <translation>&amp;Išsamiau</translation>
        </message>
        <message>
            <source>Rodyti arba paslėpti papildomą informaciją</source>
            <translation>Rodyti arba paslėpti papildomą informaciją</translation>
        </message>
        <message>
            <source>%1 - Programos klaida</source>
            <translation>%1 - Programos klaida</translation>
        </message>
    </context>
    <context>
        <name>TfrmJSON</name>
        <message>
            <source>"Halvoren" JSON. %S</source>
            <translation>"Halvoren" JSON. %S</translation>
        </message>
        <message>
            <source>Total: %D</source>
            <translation>Iš viso: %D</translation>
        </message>
        <message>
            <source>Total Visible: %D</source>
            <translation>Iš viso matomų: %D</translation>
        </message>
        <message>
            <source> "Halvoren" JSON.</source>
            <translation> "Halvoren" JSON.</translation>
        </message>
        <message>
            <source>Tool Bar</source>
            <translation>Įrankių juosta</translation>
        </message>
        <message>
            <source>Filter</source>
            <translation>Filtras</translation>
        </message>
        <message>
            <source>eg., [Level].[Fieldname]=[Value]. "" for exact match.</source>
            <translation>Pvz., [Lygis].[Laukas]=[Reikšmė]. "Kabutėse" nurodoma tiksli reikšmė.</translation>
        </message>
        <message>
            <source>File</source>
            <translation>Byla</translation>
        </message>
        <message>
            <source>History</source>
            <translation>Istorija</translation>
        </message>
        <message>
            <source>Recent files</source>
            <translation>Paskutinės bylos</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Redagavimas</translation>
        </message>
        <message>
            <source>Treeview</source>
            <translation>Medis</translation>
        </message>
        <message>
            <source>Convert To...</source>
            <translation>Keisti tipą į...</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Kopijuoti</translation>
        </message>
    </context>
    <context>
        <name>TfrmNustat</name>
        <message>
            <source>Preferences</source>
            <translation>Nustatymai</translation>
        </message>
        <message>
            <source>Fields</source>
            <translation>Laukai</translation>
        </message>
        <message>
            <source>Other</source>
            <translation>Kita</translation>
        </message>
        <message>
            <source>Visible Fields:</source>
            <translation>Matomi laukai:</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Paieška</translation>
        </message>
        <message>
            <source>File associations:</source>
            <translation>Bylų susiejimas:</translation>
        </message>
        <message>
            <source>Execute</source>
            <translation>Vykdyti</translation>
        </message>
        <message>
            <source>Šiam veiksmui būtina, jog programa būtų paleista administratoriaus teisėmis</source>
            <translation>Šiam veiksmui būtina, jog programa būtų paleista administratoriaus teisėmis</translation>
        </message>
        <message>
            <source>Application language:</source>
            <translation>Programos kalba:</translation>
        </message>
        <message>
            <source>Numbers as written</source>
            <translation>Skaičiai, kaip parašyti</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Taikyti</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Uždaryti</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>Pažymėti visus</translation>
        </message>
        <message>
            <source>Unselect All</source>
            <translation>Atžymėti visus</translation>
        </message>
        <message>
            <source>Check Selected</source>
            <translation>Pažymėti išrinktus</translation>
        </message>
        <message>
            <source>Uncheck Selected</source>
            <translation>Atžymėti išrinktus</translation>
        </message>
    </context>
</TS>
