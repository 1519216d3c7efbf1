// The mail the stand-in would have sent: confirmation and recovery messages, kept in memory and
// readable over loopback instead of being delivered.
const keptMails = 500;

export class Outbox {
  #mails = [];
  #announce;

  /** `announce` hears of each mail by address and kind only: its link is a credential. */
  constructor(announce = () => {}) {
    this.#announce = announce;
  }

  send(mail) {
    this.#mails.push({ ...mail, sentAt: new Date().toISOString() });
    if (this.#mails.length > keptMails) this.#mails.shift();
    this.#announce(`a ${mail.kind} mail to ${mail.to} is in the outbox`);
  }

  /** Every kept mail, oldest first, or only those to one address. */
  list(to) {
    const address = typeof to === "string" ? to.trim().toLowerCase() : "";
    return this.#mails.filter((mail) => address === "" || mail.to === address).map((mail) => ({ ...mail }));
  }
}
