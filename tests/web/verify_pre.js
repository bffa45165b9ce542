// Runs before snake3_verify.js in node: the page reads the player's languages from the browser's navigator, which node 20 lacks; the messages are then in English.
if (typeof navigator == "undefined") globalThis.navigator = {languages: ["en"], language: "en"};
